/*
 * Turns values into the byte forms of the site export text and back. The forms are flags, Latin-1
 * text, shortest float text, a lenient leading-number reader and runs of NUL-padded fixed-width
 * fields; readFlag builds on leadingNumber.
 */
#include "ExportValue.h"

#include "modBinaryUtils.h"

#include <charconv>

namespace ExportValue {

QByteArray flag(bool value)
{
    return value ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

bool readFlag(const QByteArray &value)
{
    if (value.size() != 1)
        return false;
    const quint8 code = quint8(value[0]);
    // A code below '0' counts as set unless it is zero: "\0" is false, while " " or "-" is true.
    if (code < '0')
        return code != 0;
    // Otherwise the digit's value decides: "7" is true and "0" is false, while a letter such as
    // "y" reads as 0 and so is false.
    return leadingNumber(value) != 0;
}

QByteArray text(const QString &value)
{
    return value.toLatin1();
}

QString readText(const QByteArray &value)
{
    return QString::fromLatin1(value);
}

QByteArray real(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

double leadingNumber(const QByteArray &value)
{
    const char *p = value.constData();
    const char *end = p + value.size();
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // Only a digit or a point starts a number: "inf" and "nan" are text.
    if (p == end || !(std::isdigit(quint8(*p)) || *p == '.'))
        return 0;
    double number = 0;
    // from_chars stops at the first byte it cannot use, so "12abc" yields 12. A lone "." or an
    // out-of-range value fails and gives 0.
    if (std::from_chars(p, end, number, std::chars_format::general).ec != std::errc())
        return 0;
    return negative ? -number : number;
}

QByteArray fixedWidth(const QString &value, int width)
{
    QByteArray out = value.toLatin1().left(width);
    return out.append(width - out.size(), '\0');
}

QList<QString> readFixedWidth(const QByteArray &value, int width)
{
    QList<QString> out;
    // A short tail is dropped: 40 bytes at width 16 give two names and ignore the last 8.
    for (qsizetype start = 0; start + width <= value.size(); start += width)
        out << modBinaryUtils::StripLastNulls(QString::fromLatin1(value.mid(start, width)), 0);
    return out;
}

} // namespace ExportValue
