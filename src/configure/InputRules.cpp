/*
 * Turns what an operator typed into a configuration box into the text the box keeps, plus whether
 * to beep. One numeric-prefix pattern serves both numericValue and isNumeric. The private clamped
 * step uses them to replace a non-number with the absolute value of its prefix and to pull the
 * result into a range. timer applies that step for 0 to 32767, and byteValue, updateInterval and
 * closureTime start from timer's result, narrow it further and keep its beep. Clock boxes and
 * e-mail intervals follow their own digit-based rules.
 */
#include "InputRules.h"

#include <QRegularExpression>
#include <cmath>

namespace InputRules {

namespace {

const QRegularExpression &numberPrefix()
{
    // Leading blanks, an optional sign, digits with an optional point (or a point and digits) and
    // an optional exponent. The pattern is anchored at the start only, so a caller must compare
    // the match length to test the whole text.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    return re;
}

QString number(double value)
{
    return QString::number(value, 'g', 15);
}

Fixed clamped(const QString &text, double low, double high)
{
    // An empty box stays empty and does not beep, so the range below never fills it in.
    if (text.isEmpty())
        return {text, false};
    Fixed fixed{text, false};
    double value = numericValue(text);
    // A text such as "-5abc" keeps only its prefix -5, made positive, so the box shows "5" and
    // beeps. A number typed as it is keeps its own text unless the range replaces it.
    if (!isNumeric(text)) {
        value = std::fabs(value);
        fixed = {number(value), true};
    }
    // An out-of-range value is replaced without adding a beep: with the timer range, "40000"
    // becomes "32767".
    if (value > high)
        fixed.text = number(high);
    else if (value < low)
        fixed.text = number(low);
    return fixed;
}

} // namespace

double numericValue(const QString &text)
{
    const auto match = numberPrefix().match(text);
    // A text with no numeric prefix, such as "abc" or an empty text, reads as 0.
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

bool isNumeric(const QString &text)
{
    const QString trimmed = text.trimmed();
    const auto match = numberPrefix().match(trimmed);
    return match.hasMatch() && match.capturedLength(0) == trimmed.length();
}

Fixed timer(const QString &text)
{
    return clamped(text, 0, 32767);
}

Fixed byteValue(const QString &text)
{
    Fixed fixed = timer(text);
    if (!fixed.text.isEmpty() && numericValue(fixed.text) > 255)
        fixed.text = QStringLiteral("255");
    return fixed;
}

Fixed updateInterval(const QString &text)
{
    Fixed fixed = timer(text);
    if (!fixed.text.isEmpty() && numericValue(fixed.text) < 100)
        fixed.text = QStringLiteral("100");
    return fixed;
}

Fixed houseCode(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper.size() == 1 && upper[0] >= QLatin1Char('A') && upper[0] <= QLatin1Char('P'))
        return {upper, false};
    return {QStringLiteral("A"), true};
}

Fixed closureTime(const QString &text)
{
    // An empty box reads as 0 here, so it comes back as "0".
    Fixed fixed = byteValue(text);
    double value = std::fabs(numericValue(fixed.text));
    // The value is rounded to hundredths, then the remainder below a quarter is dropped: 7.6 gives
    // 760, 760 % 25 is 10, which leaves 750, or 7.5 seconds.
    long hundredths = std::lround(value * 100);
    hundredths -= hundredths % 25;
    value = double(hundredths) / 100.0;
    if (value > 60)
        value = 60;
    return {number(value), fixed.beep};
}

quint8 closureTimeByte(const QString &text)
{
    // A box stored before it was left holds what was typed: the rule applies all the same.
    return quint8(std::lround(numericValue(closureTime(text).text) * 4));
}

QString clockPart(const QString &text, int maximum)
{
    // A text that starts with a minus after its leading blanks gives "00" before any digits are
    // looked at.
    if (text.trimmed().startsWith(QLatin1Char('-')))
        return QStringLiteral("00");
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    if (digits.isEmpty())
        return digits;
    // With maximum 59, "7x5" keeps "75" and becomes "59". An empty digit string is returned as it
    // is.
    return digits.toInt() > maximum ? QString::number(maximum) : digits;
}

QString clockPartLeft(const QString &text, int maximum)
{
    const QString digits = clockPart(text, maximum);
    // The part is padded to two digits: "5" gives "05", and an empty part reads as 0 and gives
    // "00".
    return QStringLiteral("%1").arg(digits.toInt(), 2, 10, QLatin1Char('0'));
}

bool isEmailInterval(const QString &text)
{
    bool ok = false;
    // toInt needs the whole trimmed text to be an integer, so "5 min" and "2.5" are refused.
    const int minutes = text.trimmed().toInt(&ok);
    return ok && minutes >= 0 && minutes <= 32767;
}

} // namespace InputRules
