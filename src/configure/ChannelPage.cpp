/*
 * Moves one channel's settings between the three stores of SiteData (EEPROM image, serial EEPROM
 * image and site record) and the flat ChannelPageValues that the page edits. load reads every
 * field of channel c, turning numbers into text and packed bytes into flags, colours and auto-fix
 * choices. store writes the same groups back; a number box that does not parse keeps the earlier
 * value and adds one problem line. Both use the relay mask of the hardware variant and handle the
 * latched labels only on latch-capable channels, so a load followed by a store round-trips. The
 * remaining helpers give captions and visibility rules for the page.
 */
#include "ChannelPage.h"

#include "AlarmEnableByte.h"
#include "ConfigLists.h"
#include "InputRules.h"
#include "LatchChannels.h"
#include "MemoryEncodings.h"
#include "MemoryVariant.h"
#include "RelaySelectByte.h"
#include "SiteData.h"
#include "StatusColorByte.h"
#include "UnitKind.h"

#include <algorithm>
#include <cmath>

using MemoryEncodings::channelBit;
using MemoryEncodings::setChannelBit;

namespace {

// Uses QString's default format for a double, six significant digits: a stored 0.1f shows as 0.1,
// and 1234567 shows as 1.23457e+06.
QString numberText(float value)
{
    return QString::number(double(value));
}

float numberOf(const QString &text)
{
    // Called only by storeNumber, after isNumeric has accepted the text.
    return float(InputRules::numericValue(text));
}

// Stores a number box into `target` when it holds a number; otherwise keeps what was there and
// names the box in a problem.
bool storeNumber(const QString &text, const QString &box, float &target, QStringList &problems)
{
    if (!InputRules::isNumeric(text)) {
        problems << QStringLiteral("%1 \"%2\" is not a number; it was not changed.").arg(box, text.trimmed());
        return false;
    }
    target = numberOf(text);
    return true;
}

} // namespace

// The relay channel falls back to 0 when it lies at or beyond the list's count, so the list always
// shows a valid entry. The closure byte is four times the shown time: byte 10 shows as 2.5.
AutoFixValues AutoFixValues::load(quint8 relayByte, quint8 closureByte, quint8 relayMask, int listCount)
{
    const RelaySelectByte relay = RelaySelectByte::fromByte(relayByte, relayMask);
    AutoFixValues values;
    values.enabled = relay.enabled;
    values.firstOption = relay.raise;
    values.channel = relay.channel < listCount ? relay.channel : 0;
    values.closureTime = QString::number(double(closureByte) / 4.0);
    return values;
}

quint8 AutoFixValues::relayByte(quint8 relayMask) const
{
    // Packs with the same mask load() used; a channel that load() reset to 0 is written back as 0.
    return RelaySelectByte{enabled, firstOption, channel}.toByte(relayMask);
}

quint8 AutoFixValues::closureByte() const
{
    return InputRules::closureTimeByte(closureTime);
}

namespace ChannelPage {

ChannelPageValues load(const SiteData &site, int c, int hardwareId, QStringList &problems)
{
    const EEPromImage &e = site.eeprom;
    const SEEPromImage &s = site.seeprom;
    const SiteRecord &r = site.record;
    const size_t i = size_t(c);
    // load() and store() must derive the same mask, since it decides how the relay-select bytes
    // are packed.
    const quint8 mask = MemoryVariant::forHardwareId(hardwareId).relayMask();
    // The channel count the auto-fix lists offer depends on the expansion count in the image; it
    // bounds the relay channel in AutoFixValues::load.
    const int listCount = ConfigLists::channelCount(e.ExpansionCount);
    // All alarm enables share one byte per channel; store() starts from the current byte and sets
    // only the six flags this page edits.
    const AlarmEnableByte alarms{e.ChannelAlarm[i]};

    ChannelPageValues v;
    v.monitored = alarms.has(AlarmEnableByte::Monitored);
    v.includeInLog = r.Logs.SWChanLogEnable[i];

    v.meterLabel = s.MeterLabels[i];
    v.meterUnits = s.MeterUnitLabels[i];
    v.maxScale = numberText(s.MeterMaxScale[i]);
    v.minScale = numberText(s.MeterMinScale[i]);
    v.meterFormat = r.MeterFormat[i];
    v.statusLabel = s.StatusLabels[i];
    v.statusOnLabel = s.StatusONLabels[i];
    v.statusOffLabel = s.StatusOFFLabels[i];
    v.polarityNormal = channelBit(e.StatusPolarity, c);
    // Display modes above 2 load as -1, and store() skips -1, so a stored mode of 5 survives a
    // load and store unchanged.
    v.displayAlarms = r.AlarmDisplay.InMeters[i] <= 2 ? r.AlarmDisplay.InMeters[i] : -1;
    v.flashWarning = r.AlarmDisplay.FlashNC[i];
    v.flashCritical = r.AlarmDisplay.FlashC[i];

    v.highCritical = alarms.has(AlarmEnableByte::HighCritical);
    v.lowCritical = alarms.has(AlarmEnableByte::LowCritical);
    v.highCriticalLimit = numberText(e.HighAlarmC[i]);
    v.lowCriticalLimit = numberText(e.LowAlarmC[i]);
    v.warnings[ChannelPageValues::LowWarning] = {alarms.has(AlarmEnableByte::LowWarning), numberText(e.LowAlarmNC[i]),
                                                 AutoFixValues::load(s.LowRelayNC[i], s.LowClosureTimeNC[i], mask, listCount)};
    v.warnings[ChannelPageValues::HighWarning] = {
        alarms.has(AlarmEnableByte::HighWarning), numberText(e.HighAlarmNC[i]),
        AutoFixValues::load(s.HighRelayNC[i], s.HighClosureTimeNC[i], mask, listCount)};
    v.meterCriticalAudio = r.AlarmAudio.MtrCritAudioEnab[i];
    v.meterWarningAudio = r.AlarmAudio.MtrWarnAudioEnab[i];
    v.meterCriticalSound = r.AlarmAudio.MtrCritAudioFile[i];
    v.meterWarningSound = r.AlarmAudio.MtrWarnAudioFile[i];

    v.statusAlarm = alarms.has(AlarmEnableByte::StatusAlarm);
    v.statusCritical = channelBit(e.StatusAlarmType, c);
    // Any nonzero alarm level loads as 1; store() writes true only for 1.
    v.alarmLevel = e.StatusAlarmLvl[i] ? 1 : 0;
    v.onColor = StatusColorByte::onColor(s.StatusColors[i]);
    v.offColor = StatusColorByte::offColor(s.StatusColors[i]);
    v.statusFix = AutoFixValues::load(s.StatusRelayNC[i], s.StatusClosureTimeNC[i], mask, listCount);
    v.statusCriticalAudio = r.AlarmAudio.StatCritAudioEnab[i];
    v.statusWarningAudio = r.AlarmAudio.StatWarnAudioEnab[i];
    v.statusCriticalSound = r.AlarmAudio.StatCritAudioFile[i];
    v.statusWarningSound = r.AlarmAudio.StatWarnAudioFile[i];

    v.relayLabel = s.RelayControlLabels[i];
    v.raiseLabel = s.RaiseRelayLabels[i];
    v.lowerLabel = s.LowerRelayLabels[i];
    v.restrictLower = e.RelayRestrictLower[i];
    v.restrictRaise = e.RelayRestrictRaise[i];
    v.tied = channelBit(e.TiedRelayEnabled, c);
    v.raiseLatched = e.LatchedRelayEnabledRaise[i];
    v.lowerLatched = e.LatchedRelayEnabledLower[i];
    // Latched labels are read only on latch-capable channels; elsewhere the values keep their
    // defaults, and store() does not write them either.
    if (LatchChannels::isLatchCapable(hardwareId, c)) {
        v.latchedRaiseOn = s.LatchedRelayRaiseONLabels[i];
        v.latchedRaiseOff = s.LatchedRelayRaiseOFFLabels[i];
        v.latchedLowerOn = s.LatchedRelayLowerONLabels[i];
        v.latchedLowerOff = s.LatchedRelayLowerOFFLabels[i];
    }

    // The dial-out and e-mail lists may add problem lines while they decode.
    v.dialOut = DialOutList::load(s, c, problems);
    v.startEmailing = QString::number(r.SMTPInfo.ChanStartEmailInt[i]);
    v.emails = EmailList::load(r.SMTPInfo, c, problems);
    return v;
}

void store(const ChannelPageValues &v, SiteData &site, int c, int hardwareId, QStringList &problems)
{
    EEPromImage &e = site.eeprom;
    SEEPromImage &s = site.seeprom;
    SiteRecord &r = site.record;
    const size_t i = size_t(c);
    const quint8 mask = MemoryVariant::forHardwareId(hardwareId).relayMask();

    AlarmEnableByte alarms{e.ChannelAlarm[i]};
    alarms.set(AlarmEnableByte::Monitored, v.monitored);
    alarms.set(AlarmEnableByte::HighCritical, v.highCritical);
    alarms.set(AlarmEnableByte::LowCritical, v.lowCritical);
    alarms.set(AlarmEnableByte::LowWarning, v.warnings[ChannelPageValues::LowWarning].enabled);
    alarms.set(AlarmEnableByte::HighWarning, v.warnings[ChannelPageValues::HighWarning].enabled);
    alarms.set(AlarmEnableByte::StatusAlarm, v.statusAlarm);
    e.ChannelAlarm[i] = alarms.value;
    r.Logs.SWChanLogEnable[i] = v.includeInLog;

    s.MeterLabels[i] = v.meterLabel;
    s.MeterUnitLabels[i] = v.meterUnits;
    float maxScale = s.MeterMaxScale[i];
    float minScale = s.MeterMinScale[i];
    // Both scales are parsed into locals first, so they are written only as a pair and only when
    // max is strictly above min: max 10 with min 10 is refused and both old scales stay. A
    // non-numeric max stops the && before min is parsed, so only one problem is reported.
    if (storeNumber(v.maxScale, QStringLiteral("Max Scale Val:"), maxScale, problems)
        && storeNumber(v.minScale, QStringLiteral("Min Scale Val:"), minScale, problems)) {
        if (maxScale > minScale) {
            s.MeterMaxScale[i] = maxScale;
            s.MeterMinScale[i] = minScale;
        } else {
            problems << QStringLiteral("Meter min scale may not equal or be greater than meter max scale");
        }
    }
    r.MeterFormat[i] = v.meterFormat;
    s.StatusLabels[i] = v.statusLabel;
    s.StatusONLabels[i] = v.statusOnLabel;
    s.StatusOFFLabels[i] = v.statusOffLabel;
    setChannelBit(e.StatusPolarity, c, v.polarityNormal);
    if (v.displayAlarms >= 0)
        r.AlarmDisplay.InMeters[i] = quint8(v.displayAlarms);
    r.AlarmDisplay.FlashNC[i] = v.flashWarning;
    r.AlarmDisplay.FlashC[i] = v.flashCritical;

    // Limits are written straight into the image. A non-numeric limit keeps its old value and adds
    // a problem, and the limits are not compared with one another.
    storeNumber(v.highCriticalLimit, QStringLiteral("Upper alarm limit:"), e.HighAlarmC[i], problems);
    storeNumber(v.lowCriticalLimit, QStringLiteral("Lower alarm limit:"), e.LowAlarmC[i], problems);
    const WarningAlarmValues &low = v.warnings[ChannelPageValues::LowWarning];
    const WarningAlarmValues &high = v.warnings[ChannelPageValues::HighWarning];
    storeNumber(low.limit, QStringLiteral("Lower warning limit:"), e.LowAlarmNC[i], problems);
    storeNumber(high.limit, QStringLiteral("Upper warning limit:"), e.HighAlarmNC[i], problems);
    // The relay bytes are packed with the same variant mask load() used to unpack them.
    s.LowRelayNC[i] = low.fix.relayByte(mask);
    s.LowClosureTimeNC[i] = low.fix.closureByte();
    s.HighRelayNC[i] = high.fix.relayByte(mask);
    s.HighClosureTimeNC[i] = high.fix.closureByte();
    r.AlarmAudio.MtrCritAudioEnab[i] = v.meterCriticalAudio;
    r.AlarmAudio.MtrWarnAudioEnab[i] = v.meterWarningAudio;
    r.AlarmAudio.MtrCritAudioFile[i] = v.meterCriticalSound;
    r.AlarmAudio.MtrWarnAudioFile[i] = v.meterWarningSound;

    setChannelBit(e.StatusAlarmType, c, v.statusCritical);
    e.StatusAlarmLvl[i] = v.alarmLevel == 1;
    s.StatusColors[i] = StatusColorByte::make(v.onColor, v.offColor);
    s.StatusRelayNC[i] = v.statusFix.relayByte(mask);
    s.StatusClosureTimeNC[i] = v.statusFix.closureByte();
    r.AlarmAudio.StatCritAudioEnab[i] = v.statusCriticalAudio;
    r.AlarmAudio.StatWarnAudioEnab[i] = v.statusWarningAudio;
    r.AlarmAudio.StatCritAudioFile[i] = v.statusCriticalSound;
    r.AlarmAudio.StatWarnAudioFile[i] = v.statusWarningSound;

    s.RelayControlLabels[i] = v.relayLabel;
    s.RaiseRelayLabels[i] = v.raiseLabel;
    s.LowerRelayLabels[i] = v.lowerLabel;
    e.RelayRestrictLower[i] = v.restrictLower;
    e.RelayRestrictRaise[i] = v.restrictRaise;
    setChannelBit(e.TiedRelayEnabled, c, v.tied);
    e.LatchedRelayEnabledRaise[i] = v.raiseLatched;
    e.LatchedRelayEnabledLower[i] = v.lowerLatched;
    // Mirrors the load() condition, so a channel that cannot latch keeps whatever latched labels
    // the image holds.
    if (LatchChannels::isLatchCapable(hardwareId, c)) {
        s.LatchedRelayRaiseONLabels[i] = v.latchedRaiseOn;
        s.LatchedRelayRaiseOFFLabels[i] = v.latchedRaiseOff;
        s.LatchedRelayLowerONLabels[i] = v.latchedLowerOn;
        s.LatchedRelayLowerOFFLabels[i] = v.latchedLowerOff;
    }

    s.ChanDialOutList[i] = v.dialOut.entries();
    // The interval text goes through InputRules::timer and is then converted to a number; text
    // that does not convert gives 0.
    r.SMTPInfo.ChanStartEmailInt[i] = qint16(InputRules::timer(v.startEmailing).text.toInt());
    r.SMTPInfo.ChanCombinedInfo[i] = v.emails.recipientSlots();
}

// The meter auto-fix captions follow the latched flags of the target channel: a latched raise
// relay reads Close and a latched lower relay reads Open.
std::array<QString, 2> meterFixCaptions(const SiteData &site, int fixChannel)
{
    const size_t i = size_t(fixChannel);
    return {site.eeprom.LatchedRelayEnabledRaise[i] ? QStringLiteral("Close") : QStringLiteral("Raise"),
            site.eeprom.LatchedRelayEnabledLower[i] ? QStringLiteral("Open") : QStringLiteral("Lower")};
}

// The status auto-fix captions use the target channel's own labels: the latched ON label when
// latched, otherwise the raise or lower label, and an empty label shows as [Blank Lbl].
std::array<QString, 2> statusFixCaptions(const SiteData &site, int fixChannel)
{
    const size_t i = size_t(fixChannel);
    const auto orBlank = [](const QString &caption) {
        return caption.isEmpty() ? QStringLiteral("[Blank Lbl]") : caption;
    };
    const SEEPromImage &s = site.seeprom;
    return {orBlank(site.eeprom.LatchedRelayEnabledRaise[i] ? s.LatchedRelayRaiseONLabels[i] : s.RaiseRelayLabels[i]),
            orBlank(site.eeprom.LatchedRelayEnabledLower[i] ? s.LatchedRelayLowerONLabels[i] : s.LowerRelayLabels[i])};
}

// Index 0 is replaced on leaving the colour box: 4 when onList is true, 6 otherwise. Any other
// index is kept, so 0 with onList false gives 6.
int colourAfterLeaving(int index, bool onList)
{
    constexpr int green = 4;
    constexpr int blue = 6;
    return index == 0 ? (onList ? green : blue) : index;
}

// The lower relay is shown on any latch-capable channel.
bool showsLowerRelay(int hardwareId, int c)
{
    return LatchChannels::isLatchCapable(hardwareId, c);
}

bool showsRaiseRelay(int hardwareId, int c)
{
    // The raise relay also needs a Korvo unit.
    return UnitKind::isKorvo(hardwareId) && LatchChannels::isLatchCapable(hardwareId, c);
}

} // namespace ChannelPage
