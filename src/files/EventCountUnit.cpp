/*
 * Converts between the count-and-unit byte and its text. KorvoFormat2Str takes the low six bits as
 * the count and the top two bits as the index into the four unit names. encode() finds the first
 * unit name the text contains, reads what remains as the count, and packs (unit << 6) | count. For
 * example, "5 Hours" encodes to (1 << 6) | 5 = 69, and 69 turns back into "5 Hours".
 */
#include "EventCountUnit.h"

#include <QStringList>

namespace EventCountUnit {

namespace {

const QStringList &unitNames()
{
    // The list order is the unit field: index 0 to 3 is exactly bits 7 and 6.
    static const QStringList names = {QStringLiteral("Mins"), QStringLiteral("Hours"), QStringLiteral("Days"),
                                      QStringLiteral("Months")};
    return names;
}

// The leading number of a text, as far as it reads ("5 Hours" 5, "--" 0).
double leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size() && (t[end].isDigit() || t[end] == QLatin1Char('.') || (end == 0 && t[end] == QLatin1Char('-'))))
        ++end;
    bool ok = false;
    const double value = t.left(end).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

QString KorvoFormat2Str(quint8 value)
{
    return QString::number(value & 0x3F) + QLatin1Char(' ') + unitNames().at(value >> 6);
}

std::optional<quint8> encode(const QString &text, QString *error)
{
    // The first name in list order that the text contains wins.
    for (int unit = 0; unit < unitNames().size(); ++unit) {
        const QString &name = unitNames().at(unit);
        if (!text.contains(name))
            continue;
        QString count = text;
        count.remove(name);
        count = count.trimmed();
        // An empty count reads as 0; for example, "Hours" gives (1 << 6) | 0 = 64.
        bool ok = count.isEmpty();
        const int n = ok ? 0 : count.toInt(&ok);
        if (!ok || n < 0 || n > MaxCount) {
            if (error)
                *error = QStringLiteral("The count of '%1' must be a whole number from 0 to %2.").arg(text).arg(MaxCount);
            return std::nullopt;
        }
        return quint8((unit << 6) | n);
    }
    return quint8(0);
}

quint8 EventStr2KorvoFormat(const QString &text)
{
    // A text that fails encoding gives 0.
    return encode(text).value_or(0);
}

double countOf(const QString &text)
{
    return leadingNumber(text);
}

} // namespace EventCountUnit
