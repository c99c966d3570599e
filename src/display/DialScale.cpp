/*
 * Places values on the dial's arc and derives the coloured bands, ticks and end labels from the
 * scale limits and alarm settings. bands() is the only call here that changes the scale.
 */
#include "DialScale.h"

#include "NumericPicture.h"

#include <algorithm>
#include <cmath>

float DialScale::valueToAngle(float v) const
{
    if (min >= max)
        return Pi / 2;
    if (v >= max)
        return Pi / 6;
    if (v <= min)
        return 5 * Pi / 6;
    // The angle runs linearly from 5Pi/6 at min to Pi/6 at max. With min 0, max 12 and v 3, it is
    // Pi/6 + (2Pi/3)*0.75 = 2.094.
    return float(Pi / 6 + (2 * Pi / 3) * (1 - (v - min) / (max - min)));
}

bool DialScale::counts(int bit) const
{
    // Under ModeDisabled no bit counts, and ModeActive counts only the enabled alarm bits.
    return displayMode == ModeAll || (displayMode == ModeActive && (alarmEnables & bit));
}

std::vector<DialScale::Band> DialScale::bands()
{
    using namespace InstrumentColours;
    if (criticalLow >= criticalHigh)
        criticalHigh = criticalLow;
    if (!monitored())
        return {{min, max, Grey}};
    if (displayMode <= ModeDisabled)
        return {{min, max, Green}};
    std::vector<Band> out;
    out.push_back({warningLow, warningHigh, Green});
    out.push_back({warningHigh, max, counts(HighWarningBit) ? Yellow : Green});
    out.push_back({min, warningLow, counts(LowWarningBit) ? Yellow : Green});
    // A critical band that does not count is painted green only when that side's warning bit is
    // off. Otherwise the warning colour shows through it.
    if (counts(HighCriticalBit))
        out.push_back({criticalHigh, max, Red});
    else if (!(alarmEnables & HighWarningBit))
        out.push_back({criticalHigh, max, Green});
    if (counts(LowCriticalBit))
        out.push_back({min, criticalLow, Red});
    else if (!(alarmEnables & LowWarningBit))
        out.push_back({min, criticalLow, Green});
    return out;
}

std::vector<DialScale::Tick> DialScale::ticks() const
{
    std::vector<Tick> out;
    if (!valid())
        return out;
    // The step is a fifth of the larger of max and |min|, so min 0 and max 12 give 2.4. The first
    // tick lands at 2.4, because min itself is skipped.
    const float step = std::max(max, std::fabs(min)) / 5;
    if (!(step > 0))
        return out;
    // The candidates grow by repeated single-precision addition, so the ticks land where the
    // dial has always put them; the bound only guards against a step lost in a huge minimum.
    float v = min;
    for (int i = 0; v < max && i < 1000; ++i, v += step)
        if (v > min)
            out.push_back({v, v == 0.0f});
    return out;
}

QString DialScale::minLabel() const
{
    if (!valid())
        return QString::fromLatin1(InvalidScaleText);
    return NumericPicture(NumericPicture::scaleLabelPicture(min)).format(min);
}

QString DialScale::maxLabel() const
{
    return valid() ? NumericPicture(NumericPicture::scaleLabelPicture(max)).format(max) : QString();
}
