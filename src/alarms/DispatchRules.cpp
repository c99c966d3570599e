/*
 * Decides who gets an alarm e-mail and when: one function matches a recipient slot's event code
 * against an alarm kind, the other checks a time window against the clock.
 */
#include "DispatchRules.h"

#include "AlarmKinds.h"

namespace DispatchRules {

bool eventMatches(int eventCode, int kind)
{
    using namespace AlarmKinds;
    const bool meterCritical = kind == MeterLowCritical || kind == MeterHighCritical;
    const bool meterWarning = kind == MeterLowWarning || kind == MeterHighWarning;
    switch (eventCode) {
    case All: return true;
    case MeterAny: return meterCritical || meterWarning;
    case MeterAnyCritical: return meterCritical;
    case MeterAnyWarning: return meterWarning;
    case StatusAny: return kind == AlarmKinds::StatusWarning || kind == AlarmKinds::StatusCritical;
    // Any other code matches only an alarm kind of the same number.
    default: return eventCode == kind;
    }
}

bool isDuringValidTime(const QString &window, QTime now)
{
    if (!window.contains(QLatin1Char(':')))
        return window.compare(QLatin1String("always"), Qt::CaseInsensitive) == 0 || window == QLatin1String("1");
    // Times compared as HHMM numbers: 08:00-17:00 is 800 to 1700.
    QString range = window;
    range.remove(QLatin1Char(':'));
    const int start = range.section(QLatin1Char('-'), 0, 0).trimmed().toInt();
    const int end = range.section(QLatin1Char('-'), -1).trimmed().toInt();
    // The clock is written the same way: 17:05 becomes 1705.
    const int at = now.hour() * 100 + now.minute();
    int span = end - start;
    int offset = at - start;
    // For 22:00-06:00, start is 2200, end is 600 and span becomes 800. At 23:00 the offset is 2500
    // and wraps to 100, which is inside; at 05:00 it is 700, inside; at 06:00 it is 800, which is
    // outside.
    if (end < start) { // across midnight
        span += 2400;
        offset += 2400;
    }
    // The start minute of a window across midnight lands on 2400 here and is inside it.
    if (offset >= 2400)
        offset -= 2400;
    return offset >= 0 && offset < span;
}

} // namespace DispatchRules
