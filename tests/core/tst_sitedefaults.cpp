/*
 * Checks the settings a new site entry gets in the program's site tables, and how resizing or
 * resetting the tables treats existing entries. It also checks which channels get latched relay
 * labels per hardware id, when a stored HTML log header is swapped for the current one, and how
 * the software log file name is built. newSiteDefaults_data flattens each field with text(), so
 * every expectation is one string compared by newSiteDefaults. repeated, numbered and
 * atKorvoLatchChannels build the expected strings for fixed-size arrays. Site entries are indexed
 * from 0 while their names count from 1, so entry 2 is "Site_3".
 */
#include "LatchChannels.h"
#include "LogTemplateSets.h"
#include "Program.h"
#include "SiteTables.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QStringList>
#include <QTest>
#include <set>
#include <type_traits>

namespace {

// Every field as one comparable text: numbers in decimal, flags as true/false, arrays joined
// with "|" (nested arrays in brackets), so a failing row shows both values in full.
template <typename T>
QString text(const T &value)
{
    // The branch is picked at compile time. bool is tested before the arithmetic case because bool
    // is itself arithmetic and would otherwise print as 1 or 0.
    if constexpr (std::is_same_v<T, QString>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(value);
    else {
        // Any other type is treated as a range and each element is flattened by a recursive call.
        QStringList parts;
        for (const auto &element : value) {
            const QString part = text(element);
            // Numbers, bools and strings go in bare; anything else, such as an inner array, is
            // bracketed. Example: {{1,2},{3,4}} gives "[1|2]|[3|4]". Empty strings leave empty
            // fields, so 20 empty strings give 19 bars.
            parts << (std::is_arithmetic_v<std::decay_t<decltype(element)>> || std::is_same_v<std::decay_t<decltype(element)>, QString>
                          ? part
                          : QLatin1Char('[') + part + QLatin1Char(']'));
        }
        return parts.join(QLatin1Char('|'));
    }
}

// Joins count copies of element with '|': 3 of "a" gives "a|a|a", 0 gives an empty string, and 32
// empty elements give 31 bars.
QString repeated(const QString &element, int count)
{
    return QStringList(qsizetype(count), element).join(QLatin1Char('|'));
}

// Counts from 1: numbered("Relay ", 3) gives "Relay 1|Relay 2|Relay 3".
QString numbered(const QString &prefix, int count)
{
    QStringList parts;
    for (int i = 1; i <= count; ++i)
        parts << prefix + QString::number(i);
    return parts.join(QLatin1Char('|'));
}

// `label` at the Korvo latch-capable channels 7, 8, 15, 16, 23, 24, 31, 32, empty elsewhere.
QString atKorvoLatchChannels(const QString &label)
{
    // Channel numbers here run from 1 to 32.
    const std::set<int> latch = {7, 8, 15, 16, 23, 24, 31, 32};
    QStringList parts;
    for (int channel = 1; channel <= 32; ++channel)
        parts << (latch.count(channel) ? label : QString());
    return parts.join(QLatin1Char('|'));
}

} // namespace

class SiteDefaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void newSiteDefaults_data();
    void newSiteDefaults();
    void resizeKeepsEntriesAndFillsNewOnes();
    void latchedLabelsFollowHardware_data();
    void latchedLabelsFollowHardware();
    void htmlLogHeaderOfEarlierVersionsIsReplaced_data();
    void htmlLogHeaderOfEarlierVersionsIsReplaced();
    void softwareLogFileStaysInDataDirectory();
};

// The rows are built from a TempHome that lives only inside this function; every value is turned
// into a QString before it is stored in a row.
void SiteDefaultsTest::newSiteDefaults_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    // The third site added to a program: its defaults come from the same path as every new tab.
    TempHome home;
    Program &program = *home.program;
    // Growing to three entries makes entry 2 the way any added site is made, and leaves entry 0 to
    // check its own name afterwards.
    program.resizeSiteTables(3);
    const SiteRecord &r = program.siteData(2).record;
    const EEPromImage &e = program.siteData(2).eeprom;
    const SEEPromImage &s = program.siteData(2).seeprom;
    // File names are appended straight onto this value, so the expected paths assume it ends with
    // a separator.
    const QString data = program.dataDirectory();
    // Shortcuts for 32-element arrays of all true, all false, all zero and all empty.
    const QString t32 = repeated(QStringLiteral("true"), 32);
    const QString f32 = repeated(QStringLiteral("false"), 32);
    const QString z32 = repeated(QStringLiteral("0"), 32);
    const QString e32 = repeated(QString(), 32);
    const QString ding = repeated(QStringLiteral("ding.wav"), 32);
    const QString zero4 = QStringLiteral("0|0|0|0");

    // Adds one row named after the field, holding its flattened value and the expected text.
    auto row = [](const char *name, const QString &actual, const QString &expected) {
        QTest::newRow(name) << actual << expected;
    };

    row("SiteRecord.SiteFile", r.SiteFile, QString());
    row("SiteRecord.AutoConnect", text(r.AutoConnect), QStringLiteral("false"));
    row("SiteRecord.ForceReconnect", text(r.ForceReconnect), QStringLiteral("false"));
    row("SiteRecord.ConnType", text(r.ConnType), QStringLiteral("0"));
    row("SiteRecord.Ser", text(r.Ser.PortNum) + ',' + r.Ser.BaudRate + ',' + text(r.Ser.UpInt), QStringLiteral("0,38400,500"));
    row("SiteRecord.Mdm",
        text(r.Mdm.PortNum) + ',' + r.Mdm.BaudRate + ',' + r.Mdm.PhoneNum + ',' + r.Mdm.Settings + ',' + text(r.Mdm.UpInt),
        QStringLiteral("0,57600,,Q0V1X4W1E1,1500"));
    row("SiteRecord.TI", r.TI.HostAddress + ',' + text(r.TI.PortNum) + ',' + text(r.TI.UpInt), QStringLiteral("127.0.0.1,23,500"));
    row("SiteRecord.INET", r.INET.HostAddress + ',' + text(r.INET.PortNum) + ',' + text(r.INET.UpInt),
        QStringLiteral("127.0.0.1,80,2000"));
    row("SiteRecord.SMTPInfo.SMTPPort", text(r.SMTPInfo.SMTPPort), QStringLiteral("25"));
    row("SiteRecord.SMTPInfo.SendersEmail", r.SMTPInfo.SendersEmail, QStringLiteral("noreply@korvocontroller.local"));
    // 32 channels, each an inner list of 20 empty strings, so each bracketed part holds 19 bars.
    row("SiteRecord.SMTPInfo.ChanCombinedInfo", text(r.SMTPInfo.ChanCombinedInfo),
        repeated(QLatin1Char('[') + repeated(QString(), 20) + QLatin1Char(']'), 32));
    row("SiteRecord.Discon", text(r.DisconEnab) + ',' + r.DisconEmail, QStringLiteral("false,"));
    row("SiteRecord.RetainData/SilOn/TemperatureOn",
        text(r.RetainDataOnDiscon) + ',' + text(r.onBoardSilOn) + ',' + text(r.onBoardTemperatureOn),
        QStringLiteral("false,false,true"));
    // The file sits in the data directory and takes its name from the site's name, Site_3 for
    // entry 2.
    row("SiteRecord.Logs.SWLogFile", r.Logs.SWLogFile, data + QStringLiteral("Site_3 Software Log.html"));
    row("SiteRecord.Logs.SWLogInterval", text(r.Logs.SWLogInterval), QStringLiteral("180"));
    row("SiteRecord.Logs.SWSizeLimit", text(r.Logs.SWSizeLimit), QStringLiteral("10240"));
    row("SiteRecord.Logs.SWDelOldLogsInterval", text(r.Logs.SWDelOldLogsInterval), QStringLiteral("0"));
    row("SiteRecord.Logs.SWAutoPrint", text(r.Logs.SWAutoPrintOption) + ';' + text(r.Logs.SWAutoPrintDetails),
        QStringLiteral("0;0|0"));
    row("SiteRecord.Logs.SWAutoPrintTarget", text(r.Logs.SWAutoPrintTarget), QStringLiteral("0"));
    row("SiteRecord.Logs.SWAutoEmail", text(r.Logs.SWAutoEmailOption) + ';' + text(r.Logs.SWAutoEmailDetails),
        QStringLiteral("0;0|0"));
    row("SiteRecord.Logs.SWAutoEmailEmailAddr", r.Logs.SWAutoEmailEmailAddr, QString());
    row("SiteRecord.Logs.SWAutoEmailSubject", r.Logs.SWAutoEmailSubject,
        QStringLiteral("KorvoController Software Log delivery for Site_3"));
    row("SiteRecord.Logs.SWLogAlarmSymbol", text(r.Logs.SWLogAlarmSymbol), QStringLiteral("*|*|*|#|#|#"));
    // The whole format array must equal the built-in HTML template set.
    row("SiteRecord.Logs.SWLogFormat (HTML set)", text(r.Logs.SWLogFormat),
        text(LogTemplateSets::builtIn(LogTemplateSets::HTML)));
    row("SiteRecord.Logs.SWChanLogEnable", text(r.Logs.SWChanLogEnable), t32);
    row("SiteRecord.SWAppendMarkers", text(r.SWAppendMarkers), QStringLiteral("false"));
    row("SiteRecord.AlarmDisplay.InMeters", text(r.AlarmDisplay.InMeters), repeated(QStringLiteral("1"), 32));
    row("SiteRecord.AlarmDisplay.FlashC", text(r.AlarmDisplay.FlashC), t32);
    row("SiteRecord.AlarmDisplay.FlashNC", text(r.AlarmDisplay.FlashNC), t32);
    row("SiteRecord.AlarmAudio.MtrCritAudioEnab", text(r.AlarmAudio.MtrCritAudioEnab), t32);
    row("SiteRecord.AlarmAudio.MtrWarnAudioEnab", text(r.AlarmAudio.MtrWarnAudioEnab), t32);
    row("SiteRecord.AlarmAudio.StatCritAudioEnab", text(r.AlarmAudio.StatCritAudioEnab), t32);
    row("SiteRecord.AlarmAudio.StatWarnAudioEnab", text(r.AlarmAudio.StatWarnAudioEnab), t32);
    row("SiteRecord.AlarmAudio.MtrCritAudioFile", text(r.AlarmAudio.MtrCritAudioFile), ding);
    row("SiteRecord.AlarmAudio.MtrWarnAudioFile", text(r.AlarmAudio.MtrWarnAudioFile), ding);
    row("SiteRecord.AlarmAudio.StatCritAudioFile", text(r.AlarmAudio.StatCritAudioFile), ding);
    row("SiteRecord.AlarmAudio.StatWarnAudioFile", text(r.AlarmAudio.StatWarnAudioFile), ding);
    row("SiteRecord.MeterFormat", text(r.MeterFormat), repeated(QStringLiteral("#.000"), 32));
    // A new site starts with no user restrictions; the size is flattened as a number.
    row("SiteRecord.UserRestrictions (none yet)", text(r.UserRestrictions.size()), QStringLiteral("0"));

    row("EEPromImage.StatusPolarity", text(e.StatusPolarity), QStringLiteral("255|255|255|255"));
    row("EEPromImage.StatusAlarmType", text(e.StatusAlarmType), zero4);
    row("EEPromImage.TiedRelayEnabled", text(e.TiedRelayEnabled), zero4);
    row("EEPromImage.Rings/BadPWs", text(e.RingNumRemoteMode) + ',' + text(e.RingNumLocalMode) + ',' + text(e.BadPWsNum),
        QStringLiteral("2,20,3"));
    // Compared with the named default rather than a literal.
    row("EEPromImage.RemoteModeExitCode", text(e.RemoteModeExitCode), text(EEPromImage::DefaultRemoteModeExitCode));
    row("EEPromImage.RemoteLocalExit", text(e.RemoteLocalExit), QStringLiteral("false"));
    row("EEPromImage.Expansion/Firmware",
        text(e.ExpansionCount) + ',' + text(e.FirmWareVersionMajor) + ',' + text(e.FirmWareVersionMinor),
        QStringLiteral("0,0,0"));
    row("EEPromImage.DialOut/CellPhone/GlobalAlarm/AudioCTRL",
        text(e.DialOutEnabled) + ',' + text(e.CellPhoneInterfaceEnabled) + ',' + text(e.GlobalAlarmEnabled) + ','
            + text(e.AudioCTRLEnabled),
        QStringLiteral("true,false,true,true"));
    row("EEPromImage.PTT/Silence", text(e.PTTData) + ',' + text(e.SilMapData) + ',' + text(e.SilThrLevel),
        QStringLiteral("5,0,0"));
    row("EEPromImage.Temperature", text(e.TemperatureMapData) + ',' + text(e.TemperatureScalar), QStringLiteral("0,1"));
    row("EEPromImage.StatClockSync", text(e.StatClockSync), QStringLiteral("6"));
    row("EEPromImage.X10", text(e.X10Module) + ',' + text(e.X10HouseCode), QStringLiteral("2,65"));
    row("EEPromImage.WebServer", text(e.WebServerStat) + ';' + text(e.WebServerIP), QStringLiteral("255;192|168|1|250"));
    row("EEPromImage.DTMFInvertedRelays", text(e.DTMFInvertedRelays), QStringLiteral("0"));
    row("EEPromImage.CurrentDetectDelay", text(e.CurrentDetectDelay), QStringLiteral("150"));
    // Thirteen timers joined with ',' in this order; the expected list follows the same order.
    row("EEPromImage.timers",
        QStringList{text(e.DTMFInactivityTMR), text(e.PowerUPTMR), text(e.ReferenceDelayTMR), text(e.AlarmFixedVerifTMR),
                    text(e.AlarmFixedDelayTMR), text(e.AlarmValidationTMR), text(e.DTMFOnLinePWRepeatTMR),
                    text(e.StartDialingTMR), text(e.DialOutTMR), text(e.RedialTMR), text(e.AudioEnabledTMR),
                    text(e.DTMFCutTMR), text(e.SetupTimeOut)}
            .join(QLatin1Char(',')),
        QStringLiteral("120,300,60,60,30,30,30,5,15,120,15,55,15"));
    row("EEPromImage.ChannelAlarm", text(e.ChannelAlarm), repeated(QStringLiteral("128"), 32));
    row("EEPromImage.MeterUnitIndex", text(e.MeterUnitIndex), repeated(QStringLiteral("2"), 32));
    row("EEPromImage.MeterMode", text(e.MeterMode), z32);
    row("EEPromImage.MeterMultChannel", text(e.MeterMultChannel), z32);
    row("EEPromImage.MeterScalar", text(e.MeterScalar), z32);
    row("EEPromImage.LowAlarmNC", text(e.LowAlarmNC), z32);
    row("EEPromImage.HighAlarmNC", text(e.HighAlarmNC), repeated(QStringLiteral("12"), 32));
    row("EEPromImage.LowAlarmC", text(e.LowAlarmC), z32);
    row("EEPromImage.HighAlarmC", text(e.HighAlarmC), repeated(QStringLiteral("12"), 32));
    row("EEPromImage.StatusAlarmLvl", text(e.StatusAlarmLvl), f32);
    row("EEPromImage.RelayRestrictLower", text(e.RelayRestrictLower), f32);
    row("EEPromImage.RelayRestrictRaise", text(e.RelayRestrictRaise), f32);
    row("EEPromImage.LatchedRelayEnabledLower", text(e.LatchedRelayEnabledLower), f32);
    row("EEPromImage.LatchedRelayEnabledRaise", text(e.LatchedRelayEnabledRaise), f32);
    row("EEPromImage.access codes", text(e.DTMFPW) + ';' + text(e.SERIALPW), QStringLiteral("||||;|||"));

    row("SEEPromImage.SiteLabel", s.SiteLabel, QStringLiteral("Site_3"));
    row("SEEPromImage.DialOutPHNums", text(s.DialOutPHNums), repeated(QString(), 20));
    row("SEEPromImage.DialOutPHNumsEN", text(s.DialOutPHNumsEN), repeated(QStringLiteral("0"), 20));
    row("SEEPromImage.MeterLabels", text(s.MeterLabels), numbered(QStringLiteral("Meter "), 32));
    row("SEEPromImage.MeterUnitLabels", text(s.MeterUnitLabels), repeated(QStringLiteral("Volts"), 32));
    row("SEEPromImage.MeterMinScale", text(s.MeterMinScale), z32);
    row("SEEPromImage.MeterMaxScale", text(s.MeterMaxScale), repeated(QStringLiteral("12"), 32));
    row("SEEPromImage.MeterSample", text(s.MeterSample), z32);
    // Six 32-element arrays are run together with no separator, and the expected side joins six
    // zero runs the same way.
    row("SEEPromImage.auto-fix relays and closure times",
        text(s.LowRelayNC) + text(s.HighRelayNC) + text(s.StatusRelayNC) + text(s.LowClosureTimeNC)
            + text(s.HighClosureTimeNC) + text(s.StatusClosureTimeNC),
        z32 + z32 + z32 + z32 + z32 + z32);
    // Each of the 32 channels holds an inner list of five entries of 20.
    row("SEEPromImage.ChanDialOutList", text(s.ChanDialOutList),
        repeated(QStringLiteral("[20|20|20|20|20]"), 32));
    row("SEEPromImage.StatusLabels", text(s.StatusLabels), numbered(QStringLiteral("Status "), 32));
    row("SEEPromImage.StatusONLabels", text(s.StatusONLabels), repeated(QStringLiteral("ON"), 32));
    row("SEEPromImage.StatusOFFLabels", text(s.StatusOFFLabels), repeated(QStringLiteral("OFF"), 32));
    row("SEEPromImage.StatusColors", text(s.StatusColors), repeated(QStringLiteral("70"), 32));
    row("SEEPromImage.RelayControlLabels", text(s.RelayControlLabels), numbered(QStringLiteral("Relay "), 32));
    row("SEEPromImage.LowerRelayLabels", text(s.LowerRelayLabels), repeated(QStringLiteral("Lower"), 32));
    row("SEEPromImage.RaiseRelayLabels", text(s.RaiseRelayLabels), repeated(QStringLiteral("Raise"), 32));
    row("SEEPromImage.LatchedRelayRaiseONLabels", text(s.LatchedRelayRaiseONLabels),
        atKorvoLatchChannels(QStringLiteral("Raise Close")));
    row("SEEPromImage.LatchedRelayRaiseOFFLabels", text(s.LatchedRelayRaiseOFFLabels),
        atKorvoLatchChannels(QStringLiteral("Raise Open")));
    row("SEEPromImage.LatchedRelayLowerONLabels", text(s.LatchedRelayLowerONLabels),
        atKorvoLatchChannels(QStringLiteral("Lower Close")));
    row("SEEPromImage.LatchedRelayLowerOFFLabels", text(s.LatchedRelayLowerOFFLabels),
        atKorvoLatchChannels(QStringLiteral("Lower Open")));
    // Each event becomes Enabled, Duration, Period, whether TimeDate is null, and Action, run
    // together. The expected "0true" plus 14 zeros means Enabled prints 0, Duration and Period add
    // nothing, TimeDate is null and Action holds 14 zeros, for 128 events.
    QStringList events;
    for (const UnitEvent &event : s.Events)
        events << text(event.Enabled) + event.Duration + event.Period + text(event.TimeDate.isNull()) + text(event.Action);
    row("SEEPromImage.Events", text(events),
        repeated(QStringLiteral("0true") + repeated(QStringLiteral("0"), 14), 128));

    // The first site's texts name it too.
    row("site 0: SiteLabel", program.siteData(0).seeprom.SiteLabel, QStringLiteral("Site_1"));
    // Entry 0's log file and mail subject are named after Site_1 in the same way as entry 2's.
    row("site 0: Logs.SWLogFile", program.siteData(0).record.Logs.SWLogFile, data + QStringLiteral("Site_1 Software Log.html"));
    row("site 0: Logs.SWAutoEmailSubject", program.siteData(0).record.Logs.SWAutoEmailSubject,
        QStringLiteral("KorvoController Software Log delivery for Site_1"));
}

// Each row of newSiteDefaults_data is one field, so a failure names the field and shows both texts
// in full.
void SiteDefaultsTest::newSiteDefaults()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

// Growing the tables keeps entries already there and fills new ones with the defaults of their
// place. Shrinking then growing again gives the re-added entry fresh defaults. setSiteDefaults
// resets one entry in place.
void SiteDefaultsTest::resizeKeepsEntriesAndFillsNewOnes()
{
    TempHome home;
    Program &program = *home.program;
    QCOMPARE(program.siteCount(), 1);

    // Values that differ from the defaults, so that the checks after resizing can tell kept
    // entries from reset ones.
    program.siteData(0).seeprom.SiteLabel = QStringLiteral("Pump House");
    program.siteData(0).record.Ser.PortNum = 7;
    program.siteData(0).eeprom.RingNumLocalMode = 9;

    program.resizeSiteTables(3);
    QCOMPARE(program.siteCount(), 3);
    QCOMPARE(program.siteData(0).seeprom.SiteLabel, QStringLiteral("Pump House"));
    QCOMPARE(program.siteData(0).record.Ser.PortNum, quint8(7));
    QCOMPARE(program.siteData(0).eeprom.RingNumLocalMode, quint8(9));
    QCOMPARE(program.siteData(1).seeprom.SiteLabel, QStringLiteral("Site_2"));
    QCOMPARE(program.siteData(1).record.Logs.SWAutoEmailSubject, QStringLiteral("KorvoController Software Log delivery for Site_2"));

    // A site removed and added again starts afresh; the sites before it keep their settings.
    program.siteData(2).record.Ser.PortNum = 4;
    // Dropping entry 2 discards its PortNum of 4; once the tables grow back, that entry holds the
    // default 0.
    program.resizeSiteTables(2);
    QCOMPARE(program.siteCount(), 2);
    program.resizeSiteTables(3);
    QCOMPARE(program.siteData(2).record.Ser.PortNum, quint8(0));
    QCOMPARE(program.siteData(2).seeprom.SiteLabel, QStringLiteral("Site_3"));
    QCOMPARE(program.siteData(0).record.Ser.PortNum, quint8(7));

    // Re-initialising an entry gives it the defaults of its place.
    program.setSiteDefaults(0);
    // The reset restores each field to its default: the name Site_1, PortNum 0 and
    // RingNumLocalMode 20, the same default as the "2,20,3" row.
    QCOMPARE(program.siteData(0).seeprom.SiteLabel, QStringLiteral("Site_1"));
    QCOMPARE(program.siteData(0).record.Ser.PortNum, quint8(0));
    QCOMPARE(program.siteData(0).eeprom.RingNumLocalMode, quint8(20));
}

// Hardware id 0 labels only the channels listed in atKorvoLatchChannels, 8 labels every channel,
// and 3 labels none.
void SiteDefaultsTest::latchedLabelsFollowHardware_data()
{
    QTest::addColumn<int>("hardwareId");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Korvo") << 0 << atKorvoLatchChannels(QStringLiteral("Raise Close"));
    QTest::newRow("LM6: every channel") << 8 << repeated(QStringLiteral("Raise Close"), 32);
    QTest::newRow("unknown hardware: none") << 3 << repeated(QString(), 32);
}

void SiteDefaultsTest::latchedLabelsFollowHardware()
{
    QFETCH(int, hardwareId);
    QFETCH(QString, expected);

    // The image is built for entry 0 with the given hardware id, so only the latch labels vary
    // between rows.
    const SEEPromImage image = SiteDefaults::seepromImage(0, hardwareId);
    QCOMPARE(text(image.LatchedRelayRaiseONLabels), expected);
    // Channels here are 0-based, so index 6 is channel 7 in atKorvoLatchChannels. A label must be
    // present exactly where isLatchCapable says the channel can latch.
    for (int c = 0; c < ChannelCount; ++c)
        QCOMPARE(LatchChannels::isLatchCapable(hardwareId, c), !image.LatchedRelayRaiseONLabels[size_t(c)].isEmpty());
}

// The HTML set names its columns by placeholder; a header in which an earlier version wrote the
// labels of a fixed number of channels is taken for the present one, and any other stays.
void SiteDefaultsTest::htmlLogHeaderOfEarlierVersionsIsReplaced_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("replaced");

    // The common start of the earlier header, up to the %sitename placeholder.
    const QString head = QStringLiteral(
        "<html><head><meta http-equiv=\"refresh\" content=\"60\"><style type=\"text/css\">body{font-family: arial;}td "
        "{white-space: nowrap;}</style></head><body><span style=\"font-size: large\">%sitename</span><br />");
    const QString earlier = head + QStringLiteral("<tr><table border=1><b><td>Date/Time</td>");
    QString eightChannels = earlier;
    // Adds a Meter and a Status cell for each channel, e.g. "<td>Meter 1</td><td>Status
    // 1</b></td>" for channel 1.
    for (int c = 1; c <= 8; ++c)
        eightChannels += QStringLiteral("<td>Meter %1</td><td>Status %1</b></td>").arg(c);
    // Only the exact earlier text ending in "</tr>" is replaced. One extra cell, another header or
    // an empty one is returned unchanged.
    QTest::newRow("earlier built-in, 8 channels") << eightChannels + QStringLiteral("</tr>") << true;
    QTest::newRow("earlier built-in, edited after") << eightChannels + QStringLiteral("<td>Mine</td></tr>") << false;
    QTest::newRow("the operator's own") << QStringLiteral("<html><body><table><tr><td>Pump</td></tr>") << false;
    QTest::newRow("empty") << QString() << false;
}

void SiteDefaultsTest::htmlLogHeaderOfEarlierVersionsIsReplaced()
{
    QFETCH(QString, header);
    QFETCH(bool, replaced);

    // The current header is the LogHeader entry of a default record. The "/d/" data directory only
    // affects file names, not the header.
    const QString current = SiteDefaults::siteRecord(SiteDefaults::seepromImage(0), QStringLiteral("/d/"))
                                .Logs.SWLogFormat[SiteLogs::LogHeader];
    // Confirms the current header lists channels through the ChannelNames placeholder right after
    // the Date/Time cell.
    QVERIFY(current.contains(QStringLiteral("<td>Date/Time</td>") + LogTemplateSets::ChannelNames
                             + QStringLiteral("</tr>")));
    // The result is either the whole current header or the input as given.
    QCOMPARE(LogTemplateSets::currentLogHeader(header), replaced ? current : header);
}

void SiteDefaultsTest::softwareLogFileStaysInDataDirectory()
{
    // The name is the data directory, the label and " Software Log.html", with the directory used
    // as given, separator included.
    QCOMPARE(SiteDefaults::softwareLogFile(QStringLiteral("/home/d/"), QStringLiteral("Site A")),
             QStringLiteral("/home/d/Site A Software Log.html"));
    // Traced: "../..\x" becomes ".._.._x"; '/' and '\' turn into '_' and the dots stay, so the
    // file still lands directly in the data directory.
    QCOMPARE(SiteDefaults::softwareLogFile(QStringLiteral("/home/d/"), QStringLiteral("../..\\x")),
             QStringLiteral("/home/d/.._.._x Software Log.html"));
}

KORVO_TEST(SiteDefaultsTest)
#include "tst_sitedefaults.moc"
