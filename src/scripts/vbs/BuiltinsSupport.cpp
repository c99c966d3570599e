/*
 * Raises numbered script errors as exceptions and reads the built-ins' optional arguments. An
 * argument counts as given only when it is present and not of type Error, which is how a skipped
 * argument arrives. Every optional reader is built on given, and the compare, first-day and
 * first-week readers reject out-of-range values with error 5 before a function uses them.
 */
#include "BuiltinsSupport.h"

#include "DateSerial.h"
#include "ErrObject.h"
#include "ScriptException.h"

#include <QLocale>

namespace korvo::vbs::builtins {

namespace {

// Pairs the number with errorText's message, so every helper below reports the same text for the
// same error.
[[noreturn]] void raise(int number)
{
    throw ScriptException(number, errorText(number));
}

} // namespace

void invalidArgument() { raise(5); }
void overflow() { raise(6); }
void outOfRange() { raise(9); }
void typeMismatch() { raise(13); }
void invalidNull() { raise(94); }

void checkLength(qint64 length)
{
    if (length > Value::MaxStringLength)
        raise(7);
}

// A skipped middle argument arrives as an Error value, so it counts as not given just like a
// missing trailing one.
bool given(const QList<Value> &args, int i)
{
    return i < args.size() && args[i].type() != Value::Type::Error;
}

int optionalInt(const QList<Value> &args, int i, int fallback)
{
    return given(args, i) ? args[i].toLong() : fallback;
}

bool optionalBool(const QList<Value> &args, int i, bool fallback)
{
    return given(args, i) ? args[i].toBool() : fallback;
}

// The default case needs no return: invalidArgument never returns.
Qt::CaseSensitivity compareMode(const QList<Value> &args, int i)
{
    switch (optionalInt(args, i, 0)) {
    case 0: return Qt::CaseSensitive;
    case 1: return Qt::CaseInsensitive;
    default: invalidArgument();
    }
}

int firstDayOfWeek(const QList<Value> &args, int i, int fallback)
{
    const int day = optionalInt(args, i, fallback);
    if (day < 0 || day > 7)
        invalidArgument();
    if (day == 0)
        return int(QLocale().firstDayOfWeek()) % 7 + 1; // Qt counts Monday = 1 ... Sunday = 7
    return day;
}

double dateArgument(const Value &v)
{
    const double serial = v.toDateSerial();
    if (!dates::inRange(serial))
        overflow();
    return serial;
}

int firstWeekOfYear(const QList<Value> &args, int i)
{
    const int rule = optionalInt(args, i, 1);
    if (rule < 0 || rule > 3)
        invalidArgument();
    // Rule 0, the system setting, is treated as rule 1.
    return rule == 0 ? 1 : rule;
}

} // namespace korvo::vbs::builtins
