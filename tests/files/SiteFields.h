/*
 * Walks every field of a site's record, eeprom and seeprom parts in one fixed order, passing a
 * visitor each field's source text and a reference to it. dump turns that walk into "name=value"
 * lines through text, so two sites can be compared line by line. fillEveryField uses the same walk
 * to give each field a value drawn from a counter that starts at the seed. It then overrides the
 * fields that must stay in narrower ranges or in a set form. A field added to forEach is picked up
 * by both.
 */
#pragma once

#include "SiteData.h"

#include <QDateTime>
#include <QStringList>
#include <type_traits>

// Every field a site export carries, visited by name, so that tests can give each one its own
// value and compare two sites field by field. Kept apart from the export's own table on purpose:
// a field the export forgets shows up as a difference here.
namespace SiteFields {

// Site is a template parameter so one walk serves both a const SiteData (dump) and a mutable one
// (fillEveryField). VISIT stringizes its argument, so each name is the expression as written here,
// alias included: VISIT(r.Ser.PortNum) calls v("r.Ser.PortNum", r.Ser.PortNum).
template <typename Site, typename Visitor>
void forEach(Site &s, Visitor &&v)
{
    auto &r = s.record;
    auto &e = s.eeprom;
    auto &l = s.seeprom;
#define VISIT(x) v(#x, x)
    VISIT(r.AutoConnect); VISIT(r.ForceReconnect); VISIT(r.ConnType);
    VISIT(r.Ser.PortNum); VISIT(r.Ser.BaudRate); VISIT(r.Ser.UpInt);
    VISIT(r.Mdm.PhoneNum); VISIT(r.Mdm.BaudRate); VISIT(r.Mdm.Settings); VISIT(r.Mdm.PortNum); VISIT(r.Mdm.UpInt);
    VISIT(r.TI.HostAddress); VISIT(r.TI.PortNum); VISIT(r.TI.UpInt);
    VISIT(r.INET.HostAddress); VISIT(r.INET.PortNum); VISIT(r.INET.UpInt);
    VISIT(r.SiteFile); VISIT(r.LastSNDDefinitionsFile); VISIT(r.DoSyncClock); VISIT(r.RelayProtect);
    VISIT(r.DisconEnab); VISIT(r.DisconEmail); VISIT(r.RetainDataOnDiscon); VISIT(r.onBoardSilOn);
    VISIT(r.onBoardTemperatureOn);
    VISIT(r.AlarmDisplay.InMeters); VISIT(r.AlarmDisplay.FlashC); VISIT(r.AlarmDisplay.FlashNC);
    VISIT(r.AlarmAudio.MtrCritAudioEnab); VISIT(r.AlarmAudio.MtrWarnAudioEnab); VISIT(r.AlarmAudio.MtrCritAudioFile);
    VISIT(r.AlarmAudio.MtrWarnAudioFile); VISIT(r.AlarmAudio.StatCritAudioEnab); VISIT(r.AlarmAudio.StatWarnAudioEnab);
    VISIT(r.AlarmAudio.StatCritAudioFile); VISIT(r.AlarmAudio.StatWarnAudioFile);
    VISIT(r.MeterFormat); VISIT(r.PhoneNames);
    VISIT(r.SMTPInfo.SMTPServer); VISIT(r.SMTPInfo.SMTPPort); VISIT(r.SMTPInfo.SMTPTls); VISIT(r.SMTPInfo.ReqAuth); VISIT(r.SMTPInfo.AuthUN);
    VISIT(r.SMTPInfo.AuthPW); VISIT(r.SMTPInfo.AuthWithoutTls); VISIT(r.SMTPInfo.OAuthTokenFile);
    VISIT(r.SMTPInfo.OAuthTokenCommand); VISIT(r.SMTPInfo.SendersEmail); VISIT(r.SMTPInfo.SendersName);
    VISIT(r.SMTPInfo.UseOutlook); VISIT(r.SMTPInfo.CombinedInfo); VISIT(r.SMTPInfo.ChanCombinedInfo);
    VISIT(r.SMTPInfo.ChanStartEmailInt); VISIT(r.SMTPInfo.AdditionalMsg);
    VISIT(r.X10Ctrl.ONCaption); VISIT(r.X10Ctrl.OFFCaption); VISIT(r.X10Ctrl.CtrlCaption);
    VISIT(r.VM.Label); VISIT(r.VM.UnitLabel); VISIT(r.VM.Function); VISIT(r.VM.MinScale); VISIT(r.VM.MaxScale);
    VISIT(r.VM.Enabled);
    VISIT(r.Logs.HWLogFile); VISIT(r.Logs.HWErrLogFile); VISIT(r.Logs.SWLogFile); VISIT(r.Logs.SWLogInterval);
    VISIT(r.Logs.SWLogFormat); VISIT(r.Logs.SWChanLogEnable); VISIT(r.Logs.SWDelOldLogsInterval);
    VISIT(r.Logs.SWSizeLimit); VISIT(r.Logs.SWAutoPrintOption); VISIT(r.Logs.SWAutoPrintDetails);
    VISIT(r.Logs.SWAutoEmailOption); VISIT(r.Logs.SWAutoEmailDetails); VISIT(r.Logs.SWAutoEmailEmailAddr);
    VISIT(r.Logs.SWAutoEmailSubject); VISIT(r.Logs.SWLogAlarmSymbol);
    VISIT(r.SWAppendMarkers);
    // List entries are visited once per entry under the same name, so two restrictions give
    // "pair.UserName" twice. Their dump lines are told apart only by their position in the walk.
    for (auto &pair : r.UserRestrictions) {
        VISIT(pair.UserName);
        VISIT(pair.Restrictions);
    }

    VISIT(e.StatusPolarity); VISIT(e.StatusAlarmType); VISIT(e.OperationMode); VISIT(e.RingNumRemoteMode);
    VISIT(e.RingNumLocalMode); VISIT(e.BadPWsNum); VISIT(e.RemoteModeExitCode); VISIT(e.RemoteLocalExit);
    VISIT(e.DialOutEnabled); VISIT(e.CellPhoneInterfaceEnabled); VISIT(e.GlobalAlarmEnabled); VISIT(e.PTTData);
    VISIT(e.SilMapData); VISIT(e.SilThrLevel); VISIT(e.AudioCTRLEnabled); VISIT(e.TemperatureMapData);
    VISIT(e.TemperatureScalar); VISIT(e.ChannelAlarm);
    VISIT(e.DTMFInactivityTMR); VISIT(e.PowerUPTMR); VISIT(e.ReferenceDelayTMR); VISIT(e.AlarmFixedVerifTMR);
    VISIT(e.AlarmFixedDelayTMR); VISIT(e.AlarmValidationTMR); VISIT(e.DTMFOnLinePWRepeatTMR);
    VISIT(e.StartDialingTMR); VISIT(e.DialOutTMR); VISIT(e.RedialTMR); VISIT(e.AudioEnabledTMR);
    VISIT(e.DTMFCutTMR); VISIT(e.SetupTimeOut);
    VISIT(e.TiedRelayEnabled); VISIT(e.LatchedRelayEnabledLower); VISIT(e.LatchedRelayEnabledRaise);
    VISIT(e.X10Module); VISIT(e.X10HouseCode); VISIT(e.StatClockSync); VISIT(e.FirmWareVersionMinor);
    VISIT(e.FirmWareVersionMajor); VISIT(e.WebServerStat); VISIT(e.WebServerIP); VISIT(e.DTMFInvertedRelays);
    VISIT(e.RelayRestrictLower); VISIT(e.RelayRestrictRaise); VISIT(e.CurrentDetectDelay); VISIT(e.MeterScalar);
    VISIT(e.MeterUnitIndex); VISIT(e.MeterMultChannel); VISIT(e.MeterMode); VISIT(e.LowAlarmNC);
    VISIT(e.HighAlarmNC); VISIT(e.LowAlarmC); VISIT(e.HighAlarmC); VISIT(e.StatusAlarmLvl); VISIT(e.DTMFPW);
    VISIT(e.SERIALPW);

    VISIT(l.MeterUnitLabels); VISIT(l.MeterSample); VISIT(l.MeterMinScale); VISIT(l.MeterMaxScale);
    VISIT(l.MeterLabels); VISIT(l.LowRelayNC); VISIT(l.HighRelayNC); VISIT(l.StatusRelayNC);
    VISIT(l.LowClosureTimeNC); VISIT(l.HighClosureTimeNC); VISIT(l.StatusClosureTimeNC); VISIT(l.DialOutPHNums);
    VISIT(l.DialOutPHNumsEN); VISIT(l.ChanDialOutList); VISIT(l.StatusLabels); VISIT(l.StatusONLabels);
    VISIT(l.StatusOFFLabels); VISIT(l.StatusColors); VISIT(l.RaiseRelayLabels); VISIT(l.LowerRelayLabels);
    VISIT(l.RelayControlLabels); VISIT(l.LatchedRelayRaiseONLabels); VISIT(l.LatchedRelayRaiseOFFLabels);
    VISIT(l.LatchedRelayLowerONLabels); VISIT(l.LatchedRelayLowerOFFLabels); VISIT(l.SiteLabel);
    for (auto &event : l.Events) {
        VISIT(event.Enabled);
        VISIT(event.Duration);
        VISIT(event.Period);
        VISIT(event.TimeDate);
        VISIT(event.Action);
    }
#undef VISIT
}

// The QString test must come before the last branch, because a QString can be iterated and would
// otherwise be printed element by element. Arithmetic types go through QString::number, with bool
// giving 1 or 0, and enums are widened to qint64 first. Any other type is iterated: each element
// is rendered recursively and wrapped in brackets, so {3, 4} gives "[3][4]" and {{1}, {2, 3}}
// gives "[[1]][[2][3]]".
template <typename T>
QString text(const T &value)
{
    if constexpr (std::is_same_v<T, QString>)
        return value;
    else if constexpr (std::is_same_v<T, QDateTime>)
        return value.toString(Qt::ISODate);
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(value);
    else if constexpr (std::is_enum_v<T>)
        return QString::number(qint64(value));
    else {
        QStringList parts;
        for (const auto &element : value)
            parts << QLatin1Char('[') + text(element) + QLatin1Char(']');
        return parts.join(QString());
    }
}

// "name=value" for every field.
inline QStringList dump(const SiteData &site)
{
    QStringList lines;
    forEach(site, [&](const char *name, const auto &field) { lines << QString::fromLatin1(name) + '=' + text(field); });
    return lines;
}

// Gives every field a value of its own that differs from a new site's, within what the field
// can hold: texts short enough for a label and free of the list separators, counts and digits
// in their ranges, events in their canonical text form.
inline void fillEveryField(SiteData &site, int seed)
{
    // Setting the list first fixes how many entries the walk visits, two, whatever a new site
    // held. The walk below then refills these entries' fields by type, like any other field.
    site.record.UserRestrictions = {{QStringLiteral("opA%1").arg(seed), QString(64, '0')},
                                    {QStringLiteral("opB%1").arg(seed), QString(64, '1').replace(3, 1, '0')}};
    // n is shared by every call of fill. It goes up once per field and once per container before
    // its elements, so no two visits draw the same number.
    int n = seed;
    // fill takes itself as its first argument because a lambda cannot name itself. That lets the
    // last branch recurse into each element, including nested containers.
    auto fill = [&](auto &self, auto &field) -> void {
        using T = std::decay_t<decltype(field)>;
        ++n;
        // bool is integral, so its test must precede the integral one. Worked values: a bool is
        // false only when n is a multiple of 3. A float at n = 10 becomes 10/7 - 3, about -1.571.
        // An integer at n = 150 becomes 53, and every integer falls in 3..102. Dates fall in years
        // 2001..2020, months 1..12 and days 1..28, with valid times, so each one is a valid date.
        if constexpr (std::is_same_v<T, QString>)
            field = QStringLiteral("v%1\x08\xe9").arg(n); // BS and a Latin-1 letter travel too
        else if constexpr (std::is_same_v<T, bool>)
            field = n % 3 != 0;
        else if constexpr (std::is_floating_point_v<T>)
            field = T(n) / 7.0f - 3.0f;
        else if constexpr (std::is_integral_v<T>)
            field = T(n % 100 + 3);
        else if constexpr (std::is_enum_v<T>)
            field = T(n % 3 + 1); // any but the first, a new site's value
        else if constexpr (std::is_same_v<T, QDateTime>)
            field = QDateTime(QDate(2001 + n % 20, 1 + n % 12, 1 + n % 28), QTime(n % 24, n % 60, (n * 7) % 60));
        else
            for (auto &element : field)
                self(self, element);
    };
    forEach(site, [&](const char *, auto &field) { fill(fill, field); });

    // The walk's integers are 3 or more, so these lists are cut down afterwards: each InMeters
    // entry to 0..2 and each dial-out flag to 0 or 1. For example, 53 becomes 2 and 1.
    for (auto &digit : site.record.AlarmDisplay.InMeters)
        digit %= 3;
    for (auto &enabled : site.seeprom.DialOutPHNumsEN)
        enabled = enabled % 2;
    static const char *const units[] = {"Mins", "Hours", "Days", "Months"};
    int e = seed;
    // Events are rewritten after the walk, which left Duration and Period as generic texts.
    // TimeDate keeps the walk's value. With seed 0 the first event has e = 1, so it is enabled,
    // its Duration is "1 Hours" and its Period is "5 Days" (5 % 64 = 5, units[2]).
    for (UnitEvent &event : site.seeprom.Events) {
        ++e;
        event.Enabled = e % 2 ? UnitEvent::EnabledValue : 0;
        event.Duration = QStringLiteral("%1 %2").arg(e % 64).arg(QLatin1String(units[e % 4]));
        event.Period = QStringLiteral("%1 %2").arg((e * 5) % 64).arg(QLatin1String(units[(e + 1) % 4]));
        // Only bytes 0 and 13 are set here, with quint8 wrapping e above 255; the other Action
        // bytes keep the walk's values.
        event.Action[0] = quint8(e);
        event.Action[13] = quint8(255 - e);
    }
    site.seeprom.Events[5].Action.fill(124); // "|", which the old form could not carry
    site.seeprom.Events[6].Action.fill(0);
}

} // namespace SiteFields
