/*
 * Parses an on/off period from text and tells whether a scheduled status input is on at a given
 * unit time.
 */
#include "StatusSchedule.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

std::optional<StatusSchedule> StatusSchedule::parse(const QString &text, QString *error)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    bool onOk = false;
    bool offOk = false;
    const double on = parts.value(0).toDouble(&onOk);
    const double off = parts.value(1).toDouble(&offOk);
    // !(on > 0) also refuses NaN, and values above 1e9 seconds are refused too.
    if (parts.size() != 2 || !onOk || !offOk || !(on > 0) || !(off > 0) || on > 1e9 || off > 1e9) {
        *error = QStringLiteral("a schedule is ON:OFF, seconds on and seconds off, both more than 0");
        return std::nullopt;
    }
    return StatusSchedule{on, off};
}

bool StatusSchedule::inputAt(double time) const
{
    // Position within one period: with 2 s on and 3 s off, time 6.5 gives 1.5 (on) and time 4
    // gives 4 (off). Negative times count as 0, so the input is on.
    return std::fmod(std::max(0.0, time), onSeconds + offSeconds) < onSeconds;
}
