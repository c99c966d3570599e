#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

// The value forms of the site export text. Every character is one byte (Latin-1).
namespace ExportValue {

inline constexpr char Bar = '|';
inline constexpr char Etx = '\x03';
inline constexpr int LabelWidth = 16;
inline constexpr int NameWidth = 32;

QByteArray flag(bool value);
// A value of another length counts as "0"; a character below "0" counts by its code, any other
// by its numeric value.
bool readFlag(const QByteArray &value);

QByteArray text(const QString &value);
QString readText(const QByteArray &value);

// The shortest text that reads back as the same single-precision number, with "." whatever the
// locale and an exponent where that is shorter ("0.25", "1e+20").
QByteArray real(float value);
// The leading number of the text ("12abc" is 12, "abc" is 0), "." as the decimal separator.
double leadingNumber(const QByteArray &value);

// Texts cut or padded with NUL to `width` characters, one after the other.
QByteArray fixedWidth(const QString &value, int width);
// Complete groups of `width` characters, each without its trailing NULs.
QList<QString> readFixedWidth(const QByteArray &value, int width);

// The whole number nearest to `number` (halves to even), when it fits T.
template <typename T>
bool toInteger(double number, T &out)
{
    if (!std::isfinite(number))
        return false;
    const double rounded = std::nearbyint(number);
    // The bound is 2^digits, which a double holds exactly; max() itself does not fit in a double
    // for 64-bit types and would round up to that bound, letting a value one past the range in.
    const double above = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (rounded < double(std::numeric_limits<T>::lowest()) || rounded >= above)
        return false;
    out = T(rounded);
    return true;
}

// Elements joined with a separator; `ended` puts one after the last element too.
template <typename Container, typename Fn>
QByteArray joined(const Container &elements, char separator, Fn &&elementText, bool ended = false)
{
    QByteArray out;
    for (const auto &element : elements)
        out += elementText(element) + separator;
    if (!ended && !out.isEmpty())
        out.chop(1);
    return out;
}

} // namespace ExportValue
