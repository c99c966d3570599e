/*
 * Implements DateAdd, DateDiff and DatePart over date serials, plus the parsing of their interval
 * names. Month-based intervals work on civil year and month fields from toCivil. Every other
 * interval works on whole seconds or day numbers. Week numbering rests on weekStart, which finds
 * the first day of a day's week. firstWeekStart applies the first-week-of-year rule, and
 * weekOfYear uses it for the year before and the year after around the year's edges.
 */
#include "DateIntervals.h"

#include "DateSerial.h"

#include <array>
#include <utility>

namespace korvo::vbs::dates {

namespace {

// Each name must match whole and ignoring case, so "w" and "ww" never shadow each other.
constexpr std::array<std::pair<const char *, Interval>, 10> Names{{
    {"yyyy", Interval::Year}, {"q", Interval::Quarter}, {"m", Interval::Month},
    {"y", Interval::DayOfYear}, {"d", Interval::Day}, {"w", Interval::Weekday},
    {"ww", Interval::Week}, {"h", Interval::Hour}, {"n", Interval::Minute}, {"s", Interval::Second},
}};

// Rounds toward negative infinity, unlike C++ division. For -7 / 2, q is -3 and the remainder -1
// is nonzero with the signs differing, so the result is -4.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The default of one day covers Day, DayOfYear and Weekday, so DateAdd with "y" or "w" adds days.
qint64 secondsPerUnit(Interval interval)
{
    switch (interval) {
    case Interval::Hour: return 3600;
    case Interval::Minute: return 60;
    case Interval::Second: return 1;
    case Interval::Week: return 7 * 86400;
    default: return 86400;
    }
}

qint64 monthsPerUnit(Interval interval)
{
    switch (interval) {
    case Interval::Year: return 12;
    case Interval::Quarter: return 3;
    default: return 1;
    }
}

bool countsMonths(Interval interval)
{
    return interval == Interval::Year || interval == Interval::Quarter || interval == Interval::Month;
}

// The day number on which the week holding day starts.
qint64 weekStart(qint64 day, int firstDayOfWeek)
{
    return day - (weekday(double(day), firstDayOfWeek) - 1);
}

// The day number on which week 1 of year starts.
qint64 firstWeekStart(int year, int firstDayOfWeek, int firstWeekOfYear)
{
    // The dereference relies on 1 January of a year in 100 to 9999 always having a serial.
    const qint64 jan1 = qint64(*daySerial(year, 1, 1));
    const qint64 start = weekStart(jan1, firstDayOfWeek);
    const qint64 daysBefore = jan1 - start;
    // daysBefore counts the days of that week that still lie in the old year. For example, with
    // Jan 1 on a Friday and Sunday as the first day, daysBefore is 5, so only 2 days fall in the
    // new year; rule 2 then moves week 1 to the next Sunday.
    if (firstWeekOfYear == 2 && 7 - daysBefore < 4)
        return start + 7;
    if (firstWeekOfYear == 3 && daysBefore > 0)
        return start + 7;
    return start;
}

int weekOfYear(double serial, int firstDayOfWeek, int firstWeekOfYear)
{
    const qint64 day = dayNumber(serial);
    const int year = toCivil(serial).year;
    qint64 first = firstWeekStart(year, firstDayOfWeek, firstWeekOfYear);
    // Days before week 1 belong to the previous year's last week (only year 100 has none).
    if (day < first && year > 100)
        first = firstWeekStart(year - 1, firstDayOfWeek, firstWeekOfYear);
    // With four-day weeks the last days of December can already be week 1 of the next year.
    if (firstWeekOfYear == 2 && year < 9999 && day >= firstWeekStart(year + 1, firstDayOfWeek, 2))
        return 1;
    // first is itself a week start, so the difference is a multiple of seven. The week holding
    // first is week 1.
    return int(floorDiv(weekStart(day, firstDayOfWeek) - first, 7) + 1);
}

} // namespace

// Unknown names give nullopt and leave the error to the caller.
std::optional<Interval> parseInterval(const QString &name)
{
    for (const auto &[text, interval] : Names) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return interval;
    }
    return std::nullopt;
}

std::optional<double> dateAdd(Interval interval, qint64 number, double serial)
{
    if (!inRange(serial))
        return std::nullopt;
    if (countsMonths(interval)) {
        // Adding months keeps the day where it can and otherwise takes the month's last day.
        const Civil c = toCivil(serial);
        // Counts months from year 0, so carrying across years is a floor division. For example,
        // January 2024 plus 13 months is 24288 + 13 = 24301, which gives year 2025 and month 2.
        const qint64 months = qint64(c.year) * 12 + (c.month - 1) + number * monthsPerUnit(interval);
        const qint64 year = floorDiv(months, 12);
        const int month = int(months - year * 12) + 1;
        if (year < 100 || year > 9999)
            return std::nullopt;
        // Jan 31 plus one month in 2024 takes min(31, 29), which is Feb 29.
        const int day = qMin(c.day, daysInMonth(int(year), month));
        const std::optional<double> date = daySerial(year, month, day);
        if (!date)
            return std::nullopt;
        // The time of day is added back in seconds, so the result keeps the original clock time.
        const qint64 seconds = toSeconds(*date) + (c.hour * 3600 + c.minute * 60 + c.second);
        return fromSeconds(seconds);
    }
    // Numbers above 2^40 are refused, so number times even a week's 604800 seconds stays far below
    // the qint64 limit.
    constexpr qint64 Limit = qint64(1) << 40;
    if (number > Limit || number < -Limit)
        return std::nullopt;
    // Unlike the month branch, only the result's range is checked here, after the arithmetic.
    const double result = fromSeconds(toSeconds(serial) + number * secondsPerUnit(interval));
    if (!inRange(result))
        return std::nullopt;
    return result;
}

qint64 dateDiff(Interval interval, double from, double to, int firstDayOfWeek)
{
    // Only calendar fields are compared, so Dec 31 to Jan 1 gives one year, one quarter and one
    // month.
    if (countsMonths(interval)) {
        const Civil a = toCivil(from);
        const Civil b = toCivil(to);
        const qint64 months = (qint64(b.year) * 12 + b.month - 1) - (qint64(a.year) * 12 + a.month - 1);
        if (interval == Interval::Month)
            return months;
        if (interval == Interval::Year)
            return qint64(b.year) - a.year;
        // Each year has four quarters. A quarter index is year * 4 plus (month - 1) / 3.
        return (qint64(b.year) * 4 + (b.month - 1) / 3) - (qint64(a.year) * 4 + (a.month - 1) / 3);
    }
    switch (interval) {
    case Interval::Weekday: {
        // Whole weeks: counts each day that falls on from's weekday, up to and with to.
        const qint64 days = dayNumber(to) - dayNumber(from);
        // C++ division truncates, so a backwards span of -10 days gives -1, not -2.
        return days / 7;
    }
    case Interval::Week:
        // Both week starts fall on firstDayOfWeek, so the difference divides by 7 exactly. For
        // example, Saturday to the next Sunday counts 1 with Sunday as the first day.
        return (weekStart(dayNumber(to), firstDayOfWeek) - weekStart(dayNumber(from), firstDayOfWeek)) / 7;
    default: {
        const qint64 unit = secondsPerUnit(interval);
        // Each moment is floored to its unit before subtracting, so 10:59:59 to 11:00:00 counts
        // one hour.
        return floorDiv(toSeconds(to), unit) - floorDiv(toSeconds(from), unit);
    }
    }
}

int datePart(Interval interval, double serial, int firstDayOfWeek, int firstWeekOfYear)
{
    const Civil c = toCivil(serial);
    switch (interval) {
    case Interval::Year: return c.year;
    case Interval::Quarter: return (c.month - 1) / 3 + 1;
    case Interval::Month: return c.month;
    // The day number minus that of 1 January, plus one, so 1 January is day 1.
    case Interval::DayOfYear: return int(dayNumber(serial) - qint64(*daySerial(c.year, 1, 1))) + 1;
    case Interval::Day: return c.day;
    case Interval::Weekday: return weekday(serial, firstDayOfWeek);
    case Interval::Week: return weekOfYear(serial, firstDayOfWeek, firstWeekOfYear);
    case Interval::Hour: return c.hour;
    case Interval::Minute: return c.minute;
    case Interval::Second: return c.second;
    }
    // Every interval is handled above; this only satisfies the compiler.
    return 0;
}

} // namespace korvo::vbs::dates
