/*
 * Converts between the site's stored images (site.eeprom, site.seeprom and site.record) and the
 * flat SitePageValues the site page shows. load turns every stored field into text, checks and
 * list indexes; store writes them back, passing text through byteOf, wholeOf or the InputRules
 * functions so out-of-range entries are clamped before they reach the narrow stored types. The
 * connection part has its own pair, loadConnection and storeConnection, which store calls at its
 * end. Channel bytes are packed and unpacked with the relay mask of the given hardware, so load
 * and store need the same hardwareId for a channel to come back unchanged. The timer table links
 * each timer control to its EEPROM member by position.
 */
#include "SitePage.h"

#include "ConfigLists.h"
#include "InputRules.h"
#include "MemoryVariant.h"
#include "PortList.h"
#include "RelaySelectByte.h"
#include "Site.h"
#include "SiteData.h"
#include "TemperatureMapByte.h"

#include <algorithm>
#include <cmath>

namespace {

// The top bit of the silence-map and clock-sync bytes marks them on; the lower bits, cut by the
// relay mask, hold the channel.
constexpr quint8 EnabledBit = 0x80;

// QString::number's default 'g' form with 6 significant digits, so a stored 1.5 shows as "1.5"
// with no trailing zeros.
QString numberText(double value)
{
    return QString::number(value);
}

// Rounds whatever number InputRules::numericValue reads and clamps it into 0..255, so a read of
// 300 stores 255, -4 stores 0 and 12.6 stores 13.
quint8 byteOf(const QString &text)
{
    return quint8(std::clamp(std::lround(InputRules::numericValue(text)), 0L, 255L));
}

// Drops the sign, rounds and caps at 32767 to fit qint16: a read of -40 gives 40 and 50000 gives
// 32767.
qint16 wholeOf(const QString &text)
{
    return qint16(std::min(std::lround(std::fabs(InputRules::numericValue(text))), 32767L));
}

// Stored credentials are Base64 of the UTF-8 text; this undoes encoded, so non-Latin characters
// survive the round trip.
QString decoded(const QString &base64)
{
    return QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1()));
}

QString encoded(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace

namespace SitePage {

// Built once, on first call. An entry's position is its index into SitePageValues::timers and into
// the widget's timer boxes; the widget puts positions 0 to 8 on the Timers tab and 9 to 11 on the
// Telco tab, so reordering entries moves controls between tabs.
const std::array<TimerField, SitePageValues::TimerCount> &timerFields()
{
    static const std::array<TimerField, SitePageValues::TimerCount> fields = {{
        {"txtAudioEnabTMR", "Audio Enable:", &EEPromImage::AudioEnabledTMR},
        {"txtPowerUpTMR", "Power Up:", &EEPromImage::PowerUPTMR},
        {"txtRefDelayTMR", "Reference Delay:", &EEPromImage::ReferenceDelayTMR},
        {"txtAlarmFixDelayTMR", "Alarm Fix Delay:", &EEPromImage::AlarmFixedDelayTMR},
        {"txtAlarmFixVerifTMR", "Alarm Fix Verification:", &EEPromImage::AlarmFixedVerifTMR},
        {"txtAlarmValidTMR", "Alarm Validation:", &EEPromImage::AlarmValidationTMR},
        {"txtSetupTimeoutTMR", "DTMF Program Timeout:", &EEPromImage::SetupTimeOut},
        {"txtDTMFOnlinePwTMR", "DTMF Password Entry:", &EEPromImage::DTMFOnLinePWRepeatTMR},
        {"txtDTMFInactTMR", "DTMF Inactivity Timer:", &EEPromImage::DTMFInactivityTMR},
        {"txtStartDialingTMR", "Start Dial:", &EEPromImage::StartDialingTMR},
        {"txtDialOutTMR", "Dial-out:", &EEPromImage::DialOutTMR},
        {"txtRedialTMR", "Redial:", &EEPromImage::RedialTMR},
    }};
    return fields;
}

void loadConnection(const SiteData &site, int connType, SitePageValues &v)
{
    const SiteRecord &r = site.record;
    // Port 3 shows as "Com3"; a stored 0 gives the empty text, which the page treats as no port to
    // select.
    const auto portText = [](int number) { return number != 0 ? QStringLiteral("Com") + QString::number(number) : QString(); };
    switch (connType) {
    case Site::ConnSerial:
        v.port = portText(r.Ser.PortNum);
        v.baudRate = r.Ser.BaudRate;
        v.updateInterval = QString::number(r.Ser.UpInt);
        break;
    case Site::ConnModem:
        v.port = portText(r.Mdm.PortNum);
        v.baudRate = r.Mdm.BaudRate;
        v.updateInterval = QString::number(r.Mdm.UpInt);
        break;
    case Site::ConnTCPIP:
        v.updateInterval = QString::number(r.TI.UpInt);
        break;
    // Covers the web-server type, the only other type load passes after its cap.
    default:
        v.updateInterval = QString::number(r.INET.UpInt);
        break;
    }
    // Phone number and modem settings are read whatever the type; the host and port come from INET
    // for the web-server type and from TI for every other type.
    v.phoneNumber = r.Mdm.PhoneNum;
    v.modemSettings = r.Mdm.Settings;
    const SiteRecord::Network &net = connType == Site::ConnWebServer ? r.INET : r.TI;
    v.host = net.HostAddress;
    v.hostPort = QString::number(net.PortNum);
}

SitePageValues load(const SiteData &site, int hardwareId)
{
    const EEPromImage &e = site.eeprom;
    const SiteRecord &r = site.record;
    // The same mask store uses, so a channel read here packs back to the same byte.
    const quint8 mask = MemoryVariant::forHardwareId(hardwareId).relayMask();
    const int listCount = ConfigLists::channelCount(e.ExpansionCount);

    SitePageValues v;
    v.siteLabel = site.seeprom.SiteLabel;
    v.cellPhone = e.CellPhoneInterfaceEnabled;
    v.expansionCount = e.ExpansionCount;
    v.globalAlarms = e.GlobalAlarmEnabled;
    v.dialOut = e.DialOutEnabled;
    v.audioControl = e.AudioCTRLEnabled;
    v.invertDtmfRelays = e.DTMFInvertedRelays != 0;
    const RelaySelectByte ptt = RelaySelectByte::fromByte(e.PTTData, mask);
    v.pttEnabled = ptt.enabled;
    v.pttRaise = ptt.raise;
    v.pttChannel = ptt.channel;
    v.temperatureSensor = r.onBoardTemperatureOn;
    const TemperatureMapByte temperature = TemperatureMapByte::fromByte(e.TemperatureMapData, mask);
    v.temperatureMapped = temperature.mapped;
    // A channel beyond the unit's list becomes -1, which the widget shows as no selection and
    // which store answers by keeping the stored channel.
    v.temperatureChannel = temperature.channel < listCount ? temperature.channel : -1;
    v.temperatureUnit = temperature.celsius ? 1 : 0;
    v.temperatureScale = temperature.scale ? 1 : 0;
    v.temperatureScalar = numberText(e.TemperatureScalar);
    v.silenceSensor = r.onBoardSilOn;
    v.silenceMapped = (e.SilMapData & EnabledBit) != 0;
    v.silenceChannel = e.SilMapData & mask;
    v.silenceThreshold = numberText(e.SilThrLevel);
    v.clockSyncEnabled = (e.StatClockSync & EnabledBit) != 0;
    v.clockSyncStatus = e.StatClockSync & mask;
    v.ringsRemote = QString::number(e.RingNumRemoteMode);
    v.ringsLocal = QString::number(e.RingNumLocalMode);
    v.badPasswords = QString::number(e.BadPWsNum);
    v.remoteExit = e.RemoteLocalExit;
    for (const quint8 digit : e.RemoteModeExitCode)
        v.exitCode += QString::number(digit % 10);
    v.lineDetectDelay = QString::number(e.CurrentDetectDelay);
    // Capped at 2, the same top store clamps to, so the model list index stays in range.
    v.x10Module = std::min<int>(e.X10Module, 2);
    v.x10HouseCode = QString(QChar(e.X10HouseCode));
    // Only a stored 0 counts as static; store writes 0 or 255.
    v.staticAddress = e.WebServerStat == 0;
    for (size_t i = 0; i < 4; ++i)
        v.address[i] = QString::number(e.WebServerIP[i]);
    for (size_t t = 0; t < timerFields().size(); ++t)
        v.timers[t] = QString::number(e.*timerFields()[t].field);

    // A stored type above ConnWebServer shows as the web-server type.
    v.connType = std::min<int>(r.ConnType, Site::ConnWebServer);
    v.autoConnect = r.AutoConnect;
    v.forceReconnect = r.ForceReconnect;
    loadConnection(site, v.connType, v);
    v.syncClock = r.DoSyncClock;
    // Capped at 4 like store's clamp.
    v.relayProtect = std::min<int>(r.RelayProtect, 4);

    v.logFiles = {r.Logs.HWLogFile, r.Logs.HWErrLogFile, r.Logs.SWLogFile};
    v.logInterval = QString::number(r.Logs.SWLogInterval);
    v.logDays = QString::number(r.Logs.SWDelOldLogsInterval);
    v.logSizeLimit = QString::number(r.Logs.SWSizeLimit);
    v.logFormat = r.Logs.SWLogFormat;
    v.appendMarkers = r.SWAppendMarkers;
    v.alarmSymbols = r.Logs.SWLogAlarmSymbol;
    v.printOption = r.Logs.SWAutoPrintOption;
    v.printDetails = r.Logs.SWAutoPrintDetails;
    v.printTarget = r.Logs.SWAutoPrintTarget;
    v.emailOption = r.Logs.SWAutoEmailOption;
    v.emailDetails = r.Logs.SWAutoEmailDetails;
    v.logEmailAddress = r.Logs.SWAutoEmailEmailAddr;
    v.logEmailSubject = r.Logs.SWAutoEmailSubject;

    const SiteSMTPInfo &m = r.SMTPInfo;
    v.useOutlook = m.UseOutlook;
    v.smtpServer = m.SMTPServer;
    v.smtpPort = QString::number(m.SMTPPort);
    v.smtpTls = int(m.SMTPTls);
    v.senderName = m.SendersName;
    v.senderEmail = m.SendersEmail;
    v.requiresAuthentication = m.ReqAuth;
    // The stored username and password are Base64; the page works on plain text.
    v.userName = decoded(m.AuthUN);
    v.password = decoded(m.AuthPW);
    v.loginWithoutTls = m.AuthWithoutTls;
    v.tokenFile = m.OAuthTokenFile;
    v.tokenCommand = m.OAuthTokenCommand;
    v.additionalText = m.AdditionalMsg;
    v.emailOnDisconnect = r.DisconEnab;
    v.disconnectEmail = r.DisconEmail;
    v.retainData = r.RetainDataOnDiscon;
    return v;
}

// Writes only the blocks of the chosen type: serial and modem keep port, baud and interval in
// their own records, while TCP/IP and web server share the Network layout in TI or INET. The
// web-server address and its static flag are written here too, so they are kept even on a
// connection-only save.
void storeConnection(const SitePageValues &v, SiteData &site)
{
    SiteRecord &r = site.record;
    // Clamped to the known types, so the switch below and load's cap agree.
    r.ConnType = quint8(std::clamp(v.connType, int(Site::ConnSerial), int(Site::ConnWebServer)));
    // PortList::numberIn takes the number out of "Com3" or a port list label.
    const quint8 port = quint8(PortList::numberIn(v.port));
    // The interval passes the same rule its box applies, so a value never left through the box is
    // still fixed before being stored.
    const qint16 interval = qint16(InputRules::numericValue(InputRules::updateInterval(v.updateInterval).text));
    switch (r.ConnType) {
    case Site::ConnSerial:
        r.Ser.PortNum = port;
        r.Ser.BaudRate = v.baudRate;
        r.Ser.UpInt = interval;
        break;
    case Site::ConnModem:
        r.Mdm.PortNum = port;
        r.Mdm.BaudRate = v.baudRate;
        r.Mdm.UpInt = interval;
        r.Mdm.PhoneNum = v.phoneNumber;
        r.Mdm.Settings = v.modemSettings;
        break;
    default: {
        SiteRecord::Network &net = r.ConnType == Site::ConnWebServer ? r.INET : r.TI;
        net.HostAddress = v.host;
        // The port text is read as a number and truncated to qint32.
        net.PortNum = qint32(InputRules::numericValue(v.hostPort));
        net.UpInt = interval;
        break;
    }
    }
    r.AutoConnect = v.autoConnect;
    r.ForceReconnect = v.forceReconnect;
    for (size_t i = 0; i < 4; ++i)
        site.eeprom.WebServerIP[i] = byteOf(v.address[i]);
    site.eeprom.WebServerStat = v.staticAddress ? 0 : 255;
}

void store(const SitePageValues &v, SiteData &site, int hardwareId)
{
    EEPromImage &e = site.eeprom;
    SiteRecord &r = site.record;
    // Must be the mask load was given, or channel bits are cut differently.
    const quint8 mask = MemoryVariant::forHardwareId(hardwareId).relayMask();

    site.seeprom.SiteLabel = v.siteLabel;
    e.CellPhoneInterfaceEnabled = v.cellPhone;
    e.GlobalAlarmEnabled = v.globalAlarms;
    e.DialOutEnabled = v.dialOut;
    e.AudioCTRLEnabled = v.audioControl;
    e.DTMFInvertedRelays = v.invertDtmfRelays ? 1 : 0;
    e.PTTData = RelaySelectByte{v.pttEnabled, v.pttRaise, v.pttChannel}.toByte(mask);
    // Starts from the stored byte so that a temperatureChannel of -1 leaves the stored channel as
    // it was; the other three parts are overwritten.
    TemperatureMapByte temperature = TemperatureMapByte::fromByte(e.TemperatureMapData, mask);
    temperature.mapped = v.temperatureMapped;
    temperature.celsius = v.temperatureUnit == 1;
    temperature.scale = v.temperatureScale == 1;
    if (v.temperatureChannel >= 0)
        temperature.channel = v.temperatureChannel;
    e.TemperatureMapData = temperature.toByte(mask);
    e.TemperatureScalar = float(InputRules::numericValue(v.temperatureScalar));
    r.onBoardTemperatureOn = v.temperatureSensor;
    // Enabled with channel 3 gives 0x80 | (3 & mask); an unchecked map stores only the masked
    // channel.
    e.SilMapData = quint8((v.silenceMapped ? EnabledBit : 0) | (v.silenceChannel & mask));
    e.SilThrLevel = float(InputRules::numericValue(v.silenceThreshold));
    r.onBoardSilOn = v.silenceSensor;
    e.StatClockSync = quint8((v.clockSyncEnabled ? EnabledBit : 0) | (v.clockSyncStatus & mask));
    e.RingNumRemoteMode = byteOf(v.ringsRemote);
    e.RingNumLocalMode = byteOf(v.ringsLocal);
    e.BadPWsNum = byteOf(v.badPasswords);
    e.RemoteLocalExit = v.remoteExit;
    // Four code positions are written; a short or non-digit entry fills with 0, so "12" stores 1,
    // 2, 0, 0.
    for (int i = 0; i < 4; ++i) {
        const QChar digit = i < v.exitCode.size() ? v.exitCode.at(i) : QChar();
        e.RemoteModeExitCode[size_t(i)] = quint8(digit.isDigit() ? digit.digitValue() : 0);
    }
    e.CurrentDetectDelay = byteOf(v.lineDetectDelay);
    e.X10Module = quint8(std::clamp(v.x10Module, 0, 2));
    // An empty box is stored as house code "A"; the rule's first character is kept as its
    // character code in one byte.
    e.X10HouseCode = quint8(InputRules::houseCode(v.x10HouseCode.isEmpty() ? QStringLiteral("A") : v.x10HouseCode)
                                .text.at(0)
                                .unicode());
    for (size_t t = 0; t < timerFields().size(); ++t)
        e.*timerFields()[t].field = quint16(InputRules::numericValue(InputRules::timer(v.timers[t]).text));

    // Done after the unit fields so the connection and web-server fields are written through the
    // same path a connection-only save uses.
    storeConnection(v, site);
    r.DoSyncClock = v.syncClock;
    r.RelayProtect = quint8(std::clamp(v.relayProtect, 0, 4));

    r.Logs.HWLogFile = v.logFiles[0];
    r.Logs.HWErrLogFile = v.logFiles[1];
    r.Logs.SWLogFile = v.logFiles[2];
    // wholeOf keeps these in 0..32767, matching the boxes' tooltip range.
    r.Logs.SWLogInterval = wholeOf(v.logInterval);
    r.Logs.SWDelOldLogsInterval = wholeOf(v.logDays);
    r.Logs.SWSizeLimit = wholeOf(v.logSizeLimit);
    r.Logs.SWLogFormat = v.logFormat;
    r.SWAppendMarkers = v.appendMarkers;
    r.Logs.SWLogAlarmSymbol = v.alarmSymbols;
    r.Logs.SWAutoPrintOption = v.printOption;
    r.Logs.SWAutoPrintDetails = v.printDetails;
    r.Logs.SWAutoPrintTarget = v.printTarget;
    r.Logs.SWAutoEmailOption = v.emailOption;
    r.Logs.SWAutoEmailDetails = v.emailDetails;
    r.Logs.SWAutoEmailEmailAddr = v.logEmailAddress;
    r.Logs.SWAutoEmailSubject = v.logEmailSubject;

    SiteSMTPInfo &m = r.SMTPInfo;
    m.UseOutlook = v.useOutlook;
    m.SMTPServer = v.smtpServer;
    // Capped at 32767 by wholeOf even though the field is quint16.
    m.SMTPPort = quint16(wholeOf(v.smtpPort));
    // The list index becomes the stored TLS setting through tlsFromNumber.
    m.SMTPTls = SiteSMTPInfo::tlsFromNumber(v.smtpTls);
    m.SendersName = v.senderName;
    m.SendersEmail = v.senderEmail;
    m.ReqAuth = v.requiresAuthentication;
    // Stored as Base64 of UTF-8, which decoded reverses in load.
    m.AuthUN = encoded(v.userName);
    m.AuthPW = encoded(v.password);
    m.AuthWithoutTls = v.loginWithoutTls;
    m.OAuthTokenFile = v.tokenFile;
    m.OAuthTokenCommand = v.tokenCommand;
    m.AdditionalMsg = v.additionalText;
    r.DisconEnab = v.emailOnDisconnect;
    r.DisconEmail = v.disconnectEmail;
    r.RetainDataOnDiscon = v.retainData;
}

// A count of 2 gives "Expansions (2)".
QString expansionCaption(int count)
{
    return QStringLiteral("Expansions (") + QString::number(count) + QLatin1Char(')');
}

QString webAddress(const std::array<QString, 4> &octets)
{
    QStringList parts;
    for (const QString &octet : octets)
        parts << QString::number(byteOf(octet));
    return parts.join(QLatin1Char('.'));
}

} // namespace SitePage
