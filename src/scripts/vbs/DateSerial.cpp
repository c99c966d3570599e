/*
 * Converts between script date serials, calendar dates and seconds. Calendar work uses day counts
 * from 1 January 1970 (daysFromCivil, civilFromDays), offset by UnixEpochSerial. Moments pass
 * through toLinear and toSeconds, which put negative serials, whose fraction counts forward, on
 * one continuous scale; fromSeconds maps that scale back to a serial.
 */
#include "DateSerial.h"

#include <cmath>

namespace korvo::vbs::dates {

namespace {

constexpr qint64 SecondsPerDay = 86400;
constexpr qint64 UnixEpochSerial = 25569; // 1 January 1970

// Rounds toward negative infinity: floorDiv(-7, 2) is -4, where a / b gives -3.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days from 1 January 1970, with years starting in March so the leap day ends them; (1970, 1, 1)
// gives 0. m must be 1 to 12.
qint64 daysFromCivil(qint64 y, int m, int d)
{
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, int &year, int &month, int &day)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Days on a continuous scale: the fraction always adds to the whole part.
double toLinear(double serial)
{
    const double whole = std::trunc(serial);
    // -1.25 becomes -1 + 0.25 = -0.75, that is 29 December 1899 06:00.
    return whole + std::fabs(serial - whole);
}

} // namespace

// The upper bound admits half a second past MaxSerial, which toSeconds still rounds to 23:59:59 of
// the last day.
bool inRange(double serial)
{
    // The fraction of the first day lies below its whole part, as the serial rule has it.
    return std::isfinite(serial) && serial > MinSerial - 1.0 && serial < MaxSerial + 0.5 / 86400.0;
}

qint64 expandTwoDigitYear(qint64 year)
{
    if (year < 0 || year > 99)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

std::optional<double> daySerial(qint64 year, qint64 month, qint64 day)
{
    // Wild arguments cannot reach a real year; refusing them first keeps the sums in range.
    constexpr qint64 Limit = qint64(1) << 40;
    if (std::abs(year) > Limit || std::abs(month) > Limit || std::abs(day) > Limit)
        return std::nullopt;
    // Month 14 becomes year + 1 and month 2; month 0 becomes year - 1 and month 12.
    year += floorDiv(month - 1, 12);
    month = month - 1 - floorDiv(month - 1, 12) * 12 + 1;
    // The day is an offset from the month's first day, so day 0 is the previous month's last day.
    const qint64 serial = daysFromCivil(year, int(month), 1) + UnixEpochSerial + (day - 1);
    if (serial < qint64(MinSerial) || serial > qint64(MaxSerial))
        return std::nullopt;
    return double(serial);
}

qint64 toSeconds(double serial)
{
    return qint64(std::llround(toLinear(serial) * double(SecondsPerDay)));
}

double fromSeconds(qint64 seconds)
{
    const qint64 days = floorDiv(seconds, SecondsPerDay);
    const double fraction = double(seconds - days * SecondsPerDay) / double(SecondsPerDay);
    // Mirrors toLinear: -64800 seconds gives days -1 and fraction 0.25, returned as -1.25.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

qint64 dayNumber(double serial)
{
    return floorDiv(toSeconds(serial), SecondsPerDay);
}

Civil toCivil(double serial)
{
    const qint64 seconds = toSeconds(serial);
    const qint64 days = floorDiv(seconds, SecondsPerDay);
    const qint64 time = seconds - days * SecondsPerDay;
    Civil c;
    civilFromDays(days - UnixEpochSerial, c.year, c.month, c.day);
    c.hour = int(time / 3600);
    c.minute = int(time / 60 % 60);
    c.second = int(time % 60);
    return c;
}

int weekday(double serial, int firstDayOfWeek)
{
    // Day 0 was a Saturday.
    const qint64 sundayBased = (dayNumber(serial) + 6) % 7;
    const qint64 fromSunday = sundayBased < 0 ? sundayBased + 7 : sundayBased;
    // Serial 0 (a Saturday) with Monday first (2) gives (6 - 1 + 14) % 7 + 1 = 6.
    return int((fromSunday - (firstDayOfWeek - 1) + 14) % 7) + 1;
}

int daysInMonth(int year, int month)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

} // namespace korvo::vbs::dates
