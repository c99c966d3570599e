// FormatNumber FormatPercent FormatDateTime: the locale-dependent text of numbers and dates.

#include "BuiltinsSupport.h"
#include "DateFormatting.h"
#include "NumberFormatting.h"

#include <cmath>

namespace korvo::vbs::builtins {

namespace {

// The locale's number of decimals; scripts pass -1 for it.
constexpr int LocaleDecimals = 2;
// A count of decimals above this raises invalid argument.
constexpr int MaxDecimals = 255;

// A tristate argument: -1 true, 0 false, -2 (or left out) the locale's choice.
bool tristate(const QList<Value> &args, int i, bool localeDefault)
{
    // A left-out argument reads as -2, the locale's choice; any value other than -2, -1 or 0
    // raises invalid argument, so 1 is rejected.
    switch (optionalInt(args, i, -2)) {
    case -2: return localeDefault;
    case -1: return true;
    case 0: return false;
    default: invalidArgument();
    }
}

QString formatNumberArgs(const QList<Value> &args, double scale)
{
    // The scale is applied before the finiteness test, so FormatPercent(1e307) becomes infinity
    // and raises overflow.
    const double value = args[0].toDouble() * scale;
    if (!std::isfinite(value))
        overflow();
    // A left-out count reads as -1 and turns into LocaleDecimals, which is 2.
    int decimals = optionalInt(args, 1, -1);
    if (decimals == -1)
        decimals = LocaleDecimals;
    if (decimals < 0 || decimals > MaxDecimals)
        invalidArgument();
    numbers::NumberStyle style;
    style.decimals = decimals;
    // When left out, the leading zero and digit grouping are on and parentheses for negatives are
    // off.
    style.leadingDigit = tristate(args, 2, true);
    style.parensForNegative = tristate(args, 3, false);
    style.groupDigits = tristate(args, 4, true);
    return numbers::formatNumber(value, style, QLocale());
}

Value formatNumber(BuiltinContext &, const QList<Value> &args)
{
    return Value::string(formatNumberArgs(args, 1.0));
}

Value formatPercent(BuiltinContext &, const QList<Value> &args)
{
    // The locale's percent sign is added after the number is formatted: 0.256 becomes "25.60" and
    // then "25.60%" in an English locale.
    return Value::string(formatNumberArgs(args, 100.0) + QLocale().percent());
}

Value formatDateTime(BuiltinContext &, const QList<Value> &args)
{
    // The format must be one of the five dates::NamedFormat values, 0 to 4; a left-out format is
    // 0.
    const int format = optionalInt(args, 1, 0);
    if (format < 0 || format > 4)
        invalidArgument();
    const double serial = args[0].toDateSerial();
    return Value::string(dates::formatDate(serial, dates::NamedFormat(format), QLocale()));
}

constexpr Builtin Table[] = {
    {"FormatDateTime", 1, 2, formatDateTime},
    {"FormatNumber", 1, 5, formatNumber},
    {"FormatPercent", 1, 5, formatPercent},
};

} // namespace

std::span<const Builtin> formatBuiltins()
{
    return Table;
}

} // namespace korvo::vbs::builtins
