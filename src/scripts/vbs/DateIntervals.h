#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace korvo::vbs::dates {

// The intervals DateAdd, DateDiff and DatePart take, by their script names
// yyyy q m y d w ww h n s.
enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

std::optional<Interval> parseInterval(const QString &name);

// firstWeekOfYear: 1 the week of 1 January, 2 the first week with four days of the new year,
// 3 the first full week. firstDayOfWeek: 1 Sunday ... 7 Saturday. Callers resolve the
// "system setting" value 0 of both before they get here.

// nullopt when the result would leave the years 100 to 9999.
std::optional<double> dateAdd(Interval interval, qint64 number, double serial);
// The number of interval boundaries between the two moments (weeks counted from firstDayOfWeek
// for Week; whole seven-day spans for Weekday).
qint64 dateDiff(Interval interval, double from, double to, int firstDayOfWeek);
int datePart(Interval interval, double serial, int firstDayOfWeek, int firstWeekOfYear);

} // namespace korvo::vbs::dates
