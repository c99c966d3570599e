/*
 * Rounds and formats doubles through their decimal digits rather than binary arithmetic.
 * roundedDigits prints the value to 15 significant digits, cuts the digit string at the requested
 * place and rounds it by hand. splitDigits then breaks the string into whole and fractional parts.
 * roundDecimal parses those parts back into a double, while formatNumber adds the locale's group
 * separators, decimal point and sign or parentheses.
 */
#include "NumberFormatting.h"

#include <algorithm>
#include <cmath>

namespace korvo::vbs::numbers {

namespace {

constexpr int SignificantDigits = 15;

// The digits of |x| * 10^decimals rounded to a whole number, from the 15-digit decimal form of x.
QString roundedDigits(double x, int decimals, Tie tie)
{
    // For example, 2.5 prints as 2.50000000000000e+00, giving the digits "250000000000000" and the
    // exponent 0.
    const QString scientific = QString::number(std::fabs(x), 'e', SignificantDigits - 1);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(e);
    digits.remove(QLatin1Char('.'));
    const int exponent = scientific.mid(e + 1).toInt();
    // keep is the number of digits left of the cut: 1 for exponent 0 with no decimals. A negative
    // keep leaves nothing; 0.001 at 1 decimal gives -1 and an empty string.
    const qint64 keep = qint64(exponent) + 1 + decimals;
    if (keep < 0)
        return QString();
    bool roundUp = false;
    if (keep < digits.size()) {
        const QChar next = digits.at(keep);
        const bool exactHalf = next == QLatin1Char('5')
            && QStringView(digits).mid(keep + 1).count(QLatin1Char('0')) == digits.size() - keep - 1;
        const bool lastOdd = keep > 0 && digits.at(keep - 1).digitValue() % 2 == 1;
        // For 2.5 at 0 decimals, next is '5' followed only by zeros, so it is an exact half. The
        // kept '2' is even, so Tie::AwayFromZero gives "3" and the other tie gives "2". 3.5 rounds
        // up to "4" under either tie.
        roundUp = next > QLatin1Char('5') || (next == QLatin1Char('5') && (!exactHalf || tie == Tie::AwayFromZero || lastOdd));
        digits.truncate(keep);
    } else {
        digits.append(QString(keep - digits.size(), QLatin1Char('0')));
    }
    if (roundUp) {
        // The carry turns "1299" into "1300" and "999" into "1000". An empty string, as from 0.06
        // cut at 1 decimal (keep 0, next '6'), becomes "1".
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits.at(i) == QLatin1Char('9'))
            digits[i--] = QLatin1Char('0');
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    return digits;
}

// Splits the digits of a scaled whole number into its whole part (at least "0") and its
// decimals places.
void splitDigits(QString digits, int decimals, QString &whole, QString &fraction)
{
    // Padding leaves at least one whole digit: "5" with 2 decimals becomes "005", giving whole "0"
    // and fraction "05".
    if (digits.size() < decimals + 1)
        digits.prepend(QString(decimals + 1 - digits.size(), QLatin1Char('0')));
    whole = digits.left(digits.size() - decimals);
    fraction = digits.right(decimals);
    qsizetype zeros = 0;
    while (zeros < whole.size() - 1 && whole.at(zeros) == QLatin1Char('0'))
        ++zeros;
    whole.remove(0, zeros);
}

} // namespace

double roundDecimal(double x, int decimals, Tie tie)
{
    // Infinities, NaN and zero come back unchanged.
    if (!std::isfinite(x) || x == 0.0)
        return x;
    // Beyond the digits a double holds there is nothing left to round.
    if (decimals > SignificantDigits + 308)
        return x;
    QString whole, fraction;
    splitDigits(roundedDigits(x, decimals, tie), decimals, whole, fraction);
    QString text = whole;
    if (decimals > 0)
        text += QLatin1Char('.') + fraction;
    const double magnitude = text.toDouble();
    return x < 0 ? -magnitude : magnitude;
}

QString formatNumber(double value, const NumberStyle &style, const QLocale &locale)
{
    QString whole, fraction;
    splitDigits(roundedDigits(value, style.decimals, Tie::AwayFromZero), style.decimals, whole, fraction);
    if (style.groupDigits) {
        const QString separator = locale.groupSeparator();
        // A separator goes in after every three digits from the right: "1234567" becomes
        // "1,234,567" with a comma separator.
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, separator);
    }
    // Without leadingDigit, 0.5 at 2 decimals prints as ".50".
    if (!style.leadingDigit && whole == QLatin1String("0"))
        whole.clear();
    QString text = whole;
    if (style.decimals > 0)
        text += locale.decimalPoint() + fraction;
    // A negative value that rounds to all zeros, such as -0.004 at 2 decimals, prints without a
    // sign.
    const bool zero = !std::any_of(fraction.cbegin(), fraction.cend(), [](QChar c) { return c != QLatin1Char('0'); })
        && (whole.isEmpty() || whole == QLatin1String("0"));
    if (value < 0 && !zero)
        return style.parensForNegative ? QLatin1Char('(') + text + QLatin1Char(')') : locale.negativeSign() + text;
    return text;
}

} // namespace korvo::vbs::numbers
