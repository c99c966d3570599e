#pragma once

#include <QtGlobal>

#include <optional>

namespace korvo::vbs::dates {

// A script's dates are serial numbers: whole days since 30 December 1899 plus the time of day as
// a fraction. Before that day the whole part counts back but the fraction still counts forward
// from midnight, so -1.25 is 29 December 1899 06:00. Arithmetic on moments therefore goes
// through seconds on a continuous scale.

constexpr double MinSerial = -657434.0;                        // 1 January 100
constexpr double MaxSerial = 2958465.0 + 86399.0 / 86400.0;    // 31 December 9999 23:59:59

struct Civil
{
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

bool inRange(double serial);

// The serial of a calendar day; months and days beyond their range carry into the next (or
// previous) month and year, so month 14 is February of the next year and day 0 the last day of
// the previous month. nullopt when the result lies outside the years 100 to 9999.
std::optional<double> daySerial(qint64 year, qint64 month, qint64 day);
// The years 0 to 99 as a two-digit year is read: 0-29 are 2000-2029, 30-99 are 1930-1999.
qint64 expandTwoDigitYear(qint64 year);

// Seconds since 30 December 1899 00:00, the serial's time rounded to the nearest second.
qint64 toSeconds(double serial);
double fromSeconds(qint64 seconds);

Civil toCivil(double serial);
// The whole day of the serial (its date without the time) as a day count.
qint64 dayNumber(double serial);

// 1 to 7, counted from firstDayOfWeek (1 = Sunday ... 7 = Saturday).
int weekday(double serial, int firstDayOfWeek);
int daysInMonth(int year, int month);

} // namespace korvo::vbs::dates
