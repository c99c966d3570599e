/*
 * Checks three pairs of per-channel range values of one site after a download and puts bad values
 * back to fixed defaults. The pairs are the meter min/max scale from the serial-EEPROM image and
 * the critical and warning alarm limits from the EEPROM image. run walks every covered channel and
 * pair; a Repairer first replaces any end that is not finite, then resets both ends if they are
 * equal. Each replacement prints one message under the site label and adds one to the count that
 * run returns.
 */
#include "RangeRepair.h"

#include "Program.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Limits = PerChannel<float> &(*)(EEPromImage &, SEEPromImage &);

// One pair of channel values that must be finite and different, with its defaults and the
// words of its messages.
struct Pair
{
    // Accessors returning the pair's per-channel array from whichever of the two images holds it;
    // the lambdas in kPairs capture nothing, so they convert to this plain function pointer.
    Limits low;
    Limits high;
    float lowDefault;
    float highDefault;
    const char *lowName;  // in "Downloaded corrupted <name> [v] ..."
    const char *highName;
    const char *highSame; // in "<highSame> [h] can not be the same as <lowSame> [l] ..."
    const char *lowSame;
};

// Each lowDefault is below its highDefault, so a pair that distinct resets is never equal again.
const std::array<Pair, 3> kPairs = {{
    {[](EEPromImage &, SEEPromImage &s) -> PerChannel<float> & { return s.MeterMinScale; },
     [](EEPromImage &, SEEPromImage &s) -> PerChannel<float> & { return s.MeterMaxScale; }, -12, 12,
     "Meter Min Scale", "Meter Max Scale", "Meter max scale", "meter min scale"},
    {[](EEPromImage &e, SEEPromImage &) -> PerChannel<float> & { return e.LowAlarmC; },
     [](EEPromImage &e, SEEPromImage &) -> PerChannel<float> & { return e.HighAlarmC; }, -4, 4,
     "Low Critical Alarm value", "High Critical Alarm value", "Meter high critical alarm", "meter low critical alarm"},
    {[](EEPromImage &e, SEEPromImage &) -> PerChannel<float> & { return e.LowAlarmNC; },
     [](EEPromImage &e, SEEPromImage &) -> PerChannel<float> & { return e.HighAlarmNC; }, -2, 2,
     "Low Warning Alarm value", "High Warning Alarm value", "Meter high warning alarm", "meter low warning alarm"},
}};

// Up to seven significant digits, so 12 prints as "12" and 0.1f as "0.1".
QString single(float value)
{
    return QString::number(double(value), 'g', 7);
}

class Repairer
{
public:
    Repairer(Program &program, const QString &source) : m_program(program), m_source(source) {}

    // A value that is not a finite number becomes its default.
    void finite(float &value, float fallback, const char *name, int channel)
    {
        if (std::isfinite(value))
            return;
        report(QStringLiteral("Downloaded corrupted %1 [%2] on Channel %3, defaulted to %4")
                   .arg(QLatin1String(name), single(value))
                   .arg(channel + 1)
                   .arg(single(fallback)));
        value = fallback;
    }

    // Both ends are reset together, since keeping one end would not say which of the two was
    // wrong.
    void distinct(float &low, float &high, const Pair &pair, int channel)
    {
        if (low != high)
            return;
        report(QStringLiteral("%1 [%2] can not be the same as %3 [%4] on Channel %5, defaulted to %6 and %7 respectively")
                   .arg(QLatin1String(pair.highSame), single(high), QLatin1String(pair.lowSame), single(low))
                   .arg(channel + 1)
                   .arg(single(pair.highDefault), single(pair.lowDefault)));
        low = pair.lowDefault;
        high = pair.highDefault;
    }

    int repairs() const { return m_repairs; }

private:
    void report(const QString &text)
    {
        m_program.PrintMsg(m_source, text);
        ++m_repairs;
    }

    Program &m_program;
    QString m_source;
    int m_repairs = 0;
};

} // namespace

namespace RangeRepair {

int run(Program &program, int siteIndex, int lastChannel)
{
    // An unknown site index repairs nothing and reports a count of 0.
    if (siteIndex < 0 || siteIndex >= program.siteCount())
        return 0;
    EEPromImage &ee = program.siteData(siteIndex).eeprom;
    SEEPromImage &see = program.siteData(siteIndex).seeprom;
    Repairer repairer(program, see.SiteLabel);
    // Capped at the image's last channel; a lastChannel of -1 runs no channel at all.
    for (int ch = 0; ch <= std::min(lastChannel, ChannelCount - 1); ++ch) {
        const auto c = std::size_t(ch);
        for (const Pair &pair : kPairs) {
            float &low = pair.low(ee, see)[c];
            float &high = pair.high(ee, see)[c];
            // finite runs before distinct. If both ends are +inf, inf == inf would trigger
            // distinct first; here they become -12 and 12, distinct sees them differ, and two
            // repairs are counted, not one.
            repairer.finite(low, pair.lowDefault, pair.lowName, ch);
            repairer.finite(high, pair.highDefault, pair.highName, ch);
            repairer.distinct(low, high, pair, ch);
        }
    }
    return repairer.repairs();
}

} // namespace RangeRepair
