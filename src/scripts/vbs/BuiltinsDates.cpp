// Date Time Now Timer DateAdd DateDiff DatePart DateSerial DateValue TimeSerial TimeValue Day Month
// Year Hour Minute Second Weekday WeekdayName MonthName IsDate

#include "BuiltinsSupport.h"
#include "DateIntervals.h"
#include "DateSerial.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace korvo::vbs::builtins {

namespace {

// The interval text, such as the first argument of DateAdd, goes through dates::parseInterval, and
// any text it does not accept raises invalid argument.
dates::Interval intervalOf(const Value &v)
{
    const std::optional<dates::Interval> interval = dates::parseInterval(v.toString());
    if (!interval)
        invalidArgument();
    return *interval;
}

// The context's clock takes the place of the system clock when one is set, so Date, Time, Now and
// Timer all read the same source.
QDateTime currentDateTime(const BuiltinContext &context)
{
    return context.clock ? context.clock() : QDateTime::currentDateTime();
}

// Turns a QDate's year, month and day into the whole-day serial that Value::dateSerial takes.
double daySerialOf(const QDate &day)
{
    return *dates::daySerial(day.year(), day.month(), day.day());
}

// The time of day in whole seconds, as the language's clock reads it.
double timeOfDay(const QTime &time)
{
    // The integer division drops the milliseconds first: 13:45:30.750 is 49530750 ms, which
    // becomes 49530 s, and then 49530 / 86400 ≈ 0.5733.
    return time.msecsSinceStartOfDay() / 1000 / 86400.0;
}

Value date(BuiltinContext &context, const QList<Value> &)
{
    // Date carries no time of day: only the day's serial.
    return Value::dateSerial(daySerialOf(currentDateTime(context).date()));
}

Value time(BuiltinContext &context, const QList<Value> &)
{
    return Value::dateSerial(timeOfDay(currentDateTime(context).time()));
}

Value now(BuiltinContext &context, const QList<Value> &)
{
    const QDateTime now = currentDateTime(context);
    // The day and the time come from one clock read, combined as whole seconds: day 45000 at
    // 06:00:00 gives 45000·86400 + 21600 seconds, which fromSeconds turns into a serial.
    const qint64 seconds = qint64(daySerialOf(now.date())) * 86400 + now.time().msecsSinceStartOfDay() / 1000;
    return Value::dateSerial(dates::fromSeconds(seconds));
}

Value timer(BuiltinContext &context, const QList<Value> &)
{
    // Unlike Time, Timer keeps the milliseconds: 49530.75 seconds after midnight, returned as a
    // Single.
    return Value::single(float(currentDateTime(context).time().msecsSinceStartOfDay() / 1000.0));
}

// Year, Month, Day, Hour, Minute and Second of a date: Null gives Null.
template <dates::Interval Part>
Value partOf(BuiltinContext &, const QList<Value> &args)
{
    if (args[0].isNull())
        return Value::null();
    // Asks datePart for this one field, with 1 for both the first-day-of-week and
    // first-week-of-year settings, and narrows the result to an Integer.
    return Value::integer(qint16(dates::datePart(Part, dateArgument(args[0]), 1, 1)));
}

Value weekday(BuiltinContext &, const QList<Value> &args)
{
    // The optional first-day argument is checked before the Null test, so a bad value raises an
    // error even when the date is Null. DateDiff and DatePart follow the same order.
    const int firstDay = firstDayOfWeek(args, 1);
    if (args[0].isNull())
        return Value::null();
    return Value::integer(qint16(dates::weekday(dateArgument(args[0]), firstDay)));
}

Value dateSerial(BuiltinContext &, const QList<Value> &args)
{
    // Only the year is expanded from two digits. Month and day pass through unbounded for
    // daySerial to judge, and if it finds no serial the call raises invalid argument.
    const qint64 year = dates::expandTwoDigitYear(args[0].toLong());
    const std::optional<double> serial = dates::daySerial(year, args[1].toLong(), args[2].toLong());
    if (!serial)
        invalidArgument();
    return Value::dateSerial(*serial);
}

Value timeSerial(BuiltinContext &, const QList<Value> &args)
{
    // The sum is worked out in 64 bits: TimeSerial(1, 30, 0) is 5400 seconds, and TimeSerial(25,
    // 0, 0) is 90000 seconds, which goes past one day instead of wrapping.
    const qint64 seconds = qint64(args[0].toLong()) * 3600 + qint64(args[1].toLong()) * 60 + args[2].toLong();
    const double serial = dates::fromSeconds(seconds);
    if (!dates::inRange(serial))
        invalidArgument();
    return Value::dateSerial(serial);
}

Value dateValue(BuiltinContext &, const QList<Value> &args)
{
    if (args[0].isNull())
        return Value::null();
    // trunc cuts toward zero, so DateValue drops the time fraction even from a negative serial.
    return Value::dateSerial(std::trunc(dateArgument(args[0])));
}

Value timeValue(BuiltinContext &, const QList<Value> &args)
{
    if (args[0].isNull())
        return Value::null();
    const double serial = dateArgument(args[0]);
    // The fraction's magnitude is kept: a serial of -1.25 gives |-1.25 - (-1)| = 0.25.
    return Value::dateSerial(std::fabs(serial - std::trunc(serial)));
}

Value dateAdd(BuiltinContext &, const QList<Value> &args)
{
    const dates::Interval interval = intervalOf(args[0]);
    // A number with a fraction is rounded to a whole one, as a Long would be.
    const double number = std::nearbyint(args[1].toDouble());
    if (args[2].isNull())
        return Value::null();
    const double serial = dateArgument(args[2]);
    // This bound keeps the qint64 cast below well defined; counts beyond it raise invalid
    // argument.
    if (std::fabs(number) > 1e12)
        invalidArgument();
    // dates::dateAdd gives no value when the result falls outside the date range, and that too
    // raises invalid argument.
    const std::optional<double> result = dates::dateAdd(interval, qint64(number), serial);
    if (!result)
        invalidArgument();
    return Value::dateSerial(*result);
}

Value dateDiff(BuiltinContext &, const QList<Value> &args)
{
    const dates::Interval interval = intervalOf(args[0]);
    const int firstDay = firstDayOfWeek(args, 3);
    firstWeekOfYear(args, 4); // checked, though counting weeks between dates does not need it
    if (args[1].isNull() || args[2].isNull())
        return Value::null();
    const qint64 diff = dates::dateDiff(interval, dateArgument(args[1]), dateArgument(args[2]), firstDay);
    // The difference must fit a Long: a count in seconds over more than about 68 years (2^31 s)
    // raises overflow.
    if (diff < -2147483648LL || diff > 2147483647LL)
        overflow();
    return Value::longValue(qint32(diff));
}

Value datePart(BuiltinContext &, const QList<Value> &args)
{
    const dates::Interval interval = intervalOf(args[0]);
    const int firstDay = firstDayOfWeek(args, 2);
    const int firstWeek = firstWeekOfYear(args, 3);
    if (args[1].isNull())
        return Value::null();
    return Value::integer(qint16(dates::datePart(interval, dateArgument(args[1]), firstDay, firstWeek)));
}

Value weekdayName(BuiltinContext &, const QList<Value> &args)
{
    const int day = args[0].toLong();
    const bool abbreviate = optionalBool(args, 1, false);
    // Sunday by default, as Weekday counts, so that WeekdayName(Weekday(d)) names d's day.
    const int firstDay = firstDayOfWeek(args, 2);
    if (day < 1 || day > 7)
        invalidArgument();
    // Turns the position in the week into a weekday counted from Sunday. Day 1 with firstDay 2
    // gives (0 + 1) % 7 = 1, Monday, and Qt day 1; day 7 with firstDay 2 gives (6 + 1) % 7 = 0,
    // Sunday, and Qt day 7.
    const int fromSunday = (day - 1 + firstDay - 1) % 7; // 0 Sunday ... 6 Saturday
    const int qtDay = fromSunday == 0 ? 7 : fromSunday;  // Qt counts Monday = 1 ... Sunday = 7
    return Value::string(QLocale().dayName(qtDay, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat));
}

Value monthName(BuiltinContext &, const QList<Value> &args)
{
    const int month = args[0].toLong();
    const bool abbreviate = optionalBool(args, 1, false);
    if (month < 1 || month > 12)
        invalidArgument();
    // standaloneMonthName gives the name as it stands alone, not the form used inside a full date.
    return Value::string(QLocale().standaloneMonthName(month, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat));
}

Value isDate(BuiltinContext &, const QList<Value> &args)
{
    const Value &v = args[0];
    double serial = 0;
    // Only a Date, or a String that parses as a date within range, counts; a number is never a
    // date here, whatever it would convert to.
    const bool date = v.type() == Value::Type::Date
        || (v.type() == Value::Type::String && Value::parseDate(v.stringRef(), serial) && dates::inRange(serial));
    return Value::boolean(date);
}

// Each entry gives the least and most arguments the call takes; Date, Now, Time and Timer take
// none.
constexpr Builtin Table[] = {
    {"Date", 0, 0, date},
    {"DateAdd", 3, 3, dateAdd},
    {"DateDiff", 3, 5, dateDiff},
    {"DatePart", 2, 4, datePart},
    {"DateSerial", 3, 3, dateSerial},
    {"DateValue", 1, 1, dateValue},
    {"Day", 1, 1, partOf<dates::Interval::Day>},
    {"Hour", 1, 1, partOf<dates::Interval::Hour>},
    {"IsDate", 1, 1, isDate},
    {"Minute", 1, 1, partOf<dates::Interval::Minute>},
    {"Month", 1, 1, partOf<dates::Interval::Month>},
    {"MonthName", 1, 2, monthName},
    {"Now", 0, 0, now},
    {"Second", 1, 1, partOf<dates::Interval::Second>},
    {"Time", 0, 0, time},
    {"Timer", 0, 0, timer},
    {"TimeSerial", 3, 3, timeSerial},
    {"TimeValue", 1, 1, timeValue},
    {"Weekday", 1, 2, weekday},
    {"WeekdayName", 1, 3, weekdayName},
    {"Year", 1, 1, partOf<dates::Interval::Year>},
};

} // namespace

std::span<const Builtin> dateBuiltins()
{
    return Table;
}

} // namespace korvo::vbs::builtins
