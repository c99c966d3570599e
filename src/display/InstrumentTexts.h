#pragma once

#include <QString>
#include <QStringList>

// Fixed texts of the instruments: tooltips of the parts and of the alarm indicators.
namespace InstrumentTexts {
inline QStringList dialIndicatorTips()
{
    return QStringLiteral("Low Warning,High Warning,Low Critical,High Critical").split(QLatin1Char(','));
}
inline QStringList ledIndicatorTips()
{
    return QStringLiteral("Polarity,Status Warning,Status Critical").split(QLatin1Char(','));
}
inline constexpr const char *ReadoutTip = "Current Meter Reading";
inline constexpr const char *LampTip = "Current LED Status";
inline constexpr const char *RaiseButtonTip = "Operate Raise Relay";
inline constexpr const char *LowerButtonTip = "Operate Lower Relay";
} // namespace InstrumentTexts
