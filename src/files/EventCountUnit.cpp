#include "EventCountUnit.h"

#include <QStringList>

namespace EventCountUnit {

namespace {

const QStringList &unitNames()
{
    static const QStringList names = {QStringLiteral("Mins"), QStringLiteral("Hours"), QStringLiteral("Days"),
                                      QStringLiteral("Months")};
    return names;
}

} // namespace

QString KorvoFormat2Str(quint8 value)
{
    return QString::number(value & 0x3F) + QLatin1Char(' ') + unitNames().at(value >> 6);
}

quint8 EventStr2KorvoFormat(const QString &text)
{
    for (int unit = 0; unit < unitNames().size(); ++unit) {
        const QString &name = unitNames().at(unit);
        if (!text.contains(name))
            continue;
        QString count = text;
        count.remove(name);
        const int n = count.trimmed().toInt();
        return quint8((unit << 6) | (n & 0x3F));
    }
    return 0;
}

} // namespace EventCountUnit
