/*
 * Parses a numeric picture once into prefix, suffix and digit rules, then formats values against
 * it. The static helpers choose rounding pictures by magnitude and chain two formats to make a
 * meter read-out. Formatting works on the decimal text of a rounded integer rather than on the
 * double, so the digit places come out exact.
 */
#include "NumericPicture.h"

#include <algorithm>
#include <cmath>

namespace {
bool isDigitPlace(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}
} // namespace

NumericPicture::NumericPicture(const QString &picture)
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        // A comma counts as part of the number only after a digit place or point has been seen, so
        // a leading "," stays in the prefix; everything from the first to the last accepted
        // character is the numeric part.
        if (isDigitPlace(c) || c == QLatin1Char('.') || (c == QLatin1Char(',') && first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // With no digit place at all, the whole picture is printed as it stands for every value.
    if (first < 0) {
        m_prefix = picture;
        return;
    }
    m_empty = false;
    m_prefix = picture.left(first);
    m_suffix = picture.mid(last + 1);
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = picture.at(i);
        if (c == QLatin1Char('.')) {
            afterPoint = true;
            m_hasPoint = true;
        } else if (c == QLatin1Char(',')) {
            // Only commas before the point turn grouping on.
            m_grouping = m_grouping || !afterPoint;
        } else if (afterPoint) {
            ++m_maxDecimals;
            if (c == QLatin1Char('0'))
                m_minDecimals = m_maxDecimals;
        } else if (c == QLatin1Char('0')) {
            ++m_minIntegerDigits;
        }
    }
}

QString NumericPicture::format(double value) const
{
    if (m_empty)
        return m_prefix;
    if (!std::isfinite(value))
        return m_prefix + QString::number(value) + m_suffix;
    // A double carries no more than 15 significant decimals; places beyond them are zeros.
    const int exact = std::min(m_maxDecimals, 15);
    // -1234.5 with "#,##0.00" scales to 123450, splits into "1234" and "50", and is grouped to
    // "-1,234.50".
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, exact));
    if (!std::isfinite(scaled))
        return m_prefix + QString::number(value, 'g', 15) + m_suffix;
    // Decimal digits of the rounded magnitude; the text form avoids binary fractions such as
    // 0.125 turning into 0.12499999.
    const QString digits = QString::number(scaled, 'f', 0) + QString(m_maxDecimals - exact, QLatin1Char('0'));
    // A value that rounds to all zeros loses its minus sign, so -0.001 with "0.00" shows "0.00".
    const bool negative = value < 0 && digits.count(QLatin1Char('0')) != digits.size();
    QString integer = digits.left(std::max<qsizetype>(0, digits.size() - m_maxDecimals));
    QString fraction = digits.right(std::min<qsizetype>(digits.size(), m_maxDecimals))
                           .rightJustified(m_maxDecimals, QLatin1Char('0'));
    // Leading zeros are stripped, then restored only up to the '0' count: 0.5 with "#.00" gives
    // ".50".
    while (integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    if (integer.size() < m_minIntegerDigits)
        integer = integer.rightJustified(m_minIntegerDigits, QLatin1Char('0'));
    if (m_grouping)
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, QLatin1Char(','));
    while (fraction.size() > m_minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = m_prefix;
    if (negative)
        text += QLatin1Char('-');
    text += integer;
    if (m_hasPoint)
        text += QLatin1Char('.') + fraction;
    return text + m_suffix;
}

QString NumericPicture::magnitudePicture(double value)
{
    const double a = std::fabs(value);
    if (a >= 100)
        return QStringLiteral("0");
    if (a >= 10)
        return QStringLiteral("#.0");
    if (a >= 1)
        return QStringLiteral("#.00");
    return QStringLiteral("#.000");
}

QString NumericPicture::scaleLabelPicture(double value)
{
    const double a = std::fabs(value);
    if (a >= 100)
        return QStringLiteral("0");
    if (a >= 10)
        return QStringLiteral("0.0");
    return QStringLiteral("0.00");
}

QString NumericPicture::readout(double value, const QString &picture, const QString &unit)
{
    // 12.34 rounds with "#.0" to 12.3, then the picture "#.000" shows "12.300".
    const double rounded = NumericPicture(magnitudePicture(value)).format(value).toDouble();
    // Without a picture the reading shows as a plain number, not as nothing at all.
    const QString number = picture.isEmpty() ? QString::number(rounded, 'g', 15) : NumericPicture(picture).format(rounded);
    return number + QLatin1Char(' ') + unit;
}
