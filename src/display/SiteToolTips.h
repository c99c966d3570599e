#pragma once

#include <QString>
#include <QStringList>
#include <array>

struct EEPromImage;
struct SEEPromImage;

// The tooltip texts and alarm indicator flags of one channel of a site's panel, built from the
// unit's configuration images.
struct SiteToolTips
{
    // Low warning, high warning, low critical, high critical enabled.
    std::array<bool, 4> meterFlags{};
    QString meterText;
    // Polarity inverted, warning-type status alarm enabled, critical-type status alarm enabled.
    std::array<bool, 3> statusFlags{};
    QString statusText;
    // One line per auto-fix setting; the instruments show only the flags and the texts.
    QStringList autoFix;

    static SiteToolTips build(const EEPromImage &eeprom, const SEEPromImage &seeprom, int hardwareId, int channel);
    // "Disabled" or "Enabled" and the relay an auto-fix byte operates, each line ended by CR-LF.
    static QString autoFixText(quint8 autoFix, int hardwareId);
};
