/*
 * Turns one channel's alarm settings from the two configuration images into tooltip texts and
 * indicator flags. The channel's alarm byte gives the meter alarm enables and the status alarm
 * enable. Per-group bitmasks give the status polarity and alarm type. Relay bytes give the
 * auto-fix descriptions. Every text line ends with CR-LF.
 */
#include "SiteToolTips.h"

#include "EEPromImage.h"
#include "SEEPromImage.h"
#include "UnitKind.h"

namespace {
const QString CrLf = QStringLiteral("\r\n");

QString enabledText(bool on)
{
    return on ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}
} // namespace

QString SiteToolTips::autoFixText(quint8 autoFix, int hardwareId)
{
    // Bit 0x80 turns auto-fix on and bit 0x40 picks raise over lower. The low bits give the relay:
    // five bits when UnitKind::isKorvo holds for the hardware id, four otherwise, shown 1-based.
    // For example, 0xC3 gives "Enabled", "  Raise on CH 4".
    if (!(autoFix & 0x80))
        return QStringLiteral("Disabled") + CrLf;
    const int relay = autoFix & (UnitKind::isKorvo(hardwareId) ? 31 : 15);
    return QStringLiteral("Enabled") + CrLf + ((autoFix & 0x40) ? QStringLiteral("  Raise") : QStringLiteral("  Lower"))
           + QStringLiteral(" on CH ") + QString::number(relay + 1) + CrLf;
}

SiteToolTips SiteToolTips::build(const EEPromImage &eeprom, const SEEPromImage &seeprom, int hardwareId,
                                 int channel)
{
    // The group and bit index the per-group bytes of polarity and alarm type. For example, channel
    // 11 is bit 3 of group 1.
    const size_t c = size_t(channel);
    const int group = channel / 8;
    const int k = channel % 8;
    const quint8 enables = eeprom.ChannelAlarm[c];
    SiteToolTips tips;
    // The low four bits of the alarm byte are the meter alarm enables, in the order of meterFlags.
    for (int bit = 0; bit < 4; ++bit)
        tips.meterFlags[size_t(bit)] = enables & (1 << bit);

    // An auto-fix line and autoFix entry appear only for an enabled warning. The autoFix list
    // therefore holds, in order, whichever of low, high and status apply.
    auto warning = [&](const QString &name, bool on, quint8 autoFix) {
        tips.meterText += name + QStringLiteral(" Warning Alarm: ") + enabledText(on) + CrLf;
        if (on) {
            tips.meterText += name + QStringLiteral(" Warning AutoFix: ") + autoFixText(autoFix, hardwareId);
            tips.autoFix << QString::number(autoFix);
        }
    };
    warning(QStringLiteral("Low"), tips.meterFlags[0], seeprom.LowRelayNC[c]);
    warning(QStringLiteral("High"), tips.meterFlags[1], seeprom.HighRelayNC[c]);
    tips.meterText += QStringLiteral("Low Critical Alarm: ") + enabledText(tips.meterFlags[2]) + CrLf;
    tips.meterText += QStringLiteral("High Critical Alarm: ") + enabledText(tips.meterFlags[3]) + CrLf + CrLf;

    const bool normal = eeprom.StatusPolarity[size_t(group)] & (1 << k);
    // Bit 0x10 enables the status alarm. A set polarity bit means normal, so the first flag is its
    // negation. The type bit decides which of the other two flags lights; both stay off when the
    // alarm is disabled.
    const bool statusAlarm = enables & 0x10;
    const bool critical = eeprom.StatusAlarmType[size_t(group)] & (1 << k);
    tips.statusFlags = {!normal, statusAlarm && !critical, statusAlarm && critical};
    tips.statusText = QStringLiteral("Polarity: ") + (normal ? QStringLiteral("Normal") : QStringLiteral("Inverted"))
                      + CrLf + QStringLiteral("Status Alarm: ");
    if (!statusAlarm) {
        tips.statusText += QStringLiteral("Disabled") + CrLf;
    } else {
        tips.statusText += QStringLiteral("Enabled") + CrLf + QStringLiteral("Alarm Type: ");
        // Only a warning-type status alarm carries an auto-fix.
        if (critical) {
            tips.statusText += QStringLiteral("Critical");
        } else {
            tips.statusText += QStringLiteral("Warning") + CrLf + QStringLiteral("  Status Warning AutoFix: ")
                               + autoFixText(seeprom.StatusRelayNC[c], hardwareId);
            tips.autoFix << QString::number(seeprom.StatusRelayNC[c]);
        }
    }
    return tips;
}
