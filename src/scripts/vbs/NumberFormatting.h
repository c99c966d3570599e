#pragma once

#include <QLocale>
#include <QString>

namespace korvo::vbs::numbers {

// Numbers are rounded as their printed decimal form reads (15 significant digits), so 2.675
// rounds like the text "2.675" and not like the binary fraction just below it.
enum class Tie { Even, AwayFromZero };

// x rounded to decimals places after the point (decimals >= 0). Round() uses Even.
double roundDecimal(double x, int decimals, Tie tie);

struct NumberStyle
{
    int decimals = 2;
    bool leadingDigit = true;      // "0.5" rather than ".5"
    bool parensForNegative = false;
    bool groupDigits = true;
};

// value (finite) as FormatNumber shows it, with the locale's decimal point, group separator and minus
// sign; halves round away from zero. A result that rounds to zero carries no sign.
QString formatNumber(double value, const NumberStyle &style, const QLocale &locale);

} // namespace korvo::vbs::numbers
