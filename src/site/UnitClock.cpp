/*
 * Reads the unit's clock text into a QDateTime, shows it in one fixed form, and check() uses
 * parse() to measure how far the unit trails the PC.
 */
#include "UnitClock.h"

#include <QStringList>

namespace UnitClock {

std::optional<QDateTime> parse(const QByteArray &text)
{
    static const QStringList forms = {
        QStringLiteral("HH:mm:ss MM/dd/yy"), QStringLiteral("HH:mm:ss MM/dd/yyyy"), QStringLiteral("HH:mm MM/dd/yy"),
        QStringLiteral("HH:mm MM-dd-yyyy"),  QStringLiteral("MM/dd/yy HH:mm:ss"),   QStringLiteral("MM/dd/yyyy HH:mm:ss"),
        QStringLiteral("MM-dd-yyyy HH:mm"),  QStringLiteral("MM-dd-yyyy HH:mm:ss"),
    };
    const QString s = QString::fromLatin1(text).trimmed();
    for (const QString &form : forms) {
        QDateTime when = QDateTime::fromString(s, form);
        if (!when.isValid())
            continue;
        // Qt reads a two-digit year as 19xx, so 23 becomes 1923 and is moved to 2023 here.
        if (when.date().year() < 2000)
            when = when.addYears(100);
        return when;
    }
    return std::nullopt;
}

QString display(const QDateTime &when)
{
    return when.toString(QStringLiteral("MM-dd-yyyy HH:mm"));
}

std::optional<Check> check(const QByteArray &text, const QDateTime &pcNow)
{
    const auto unit = parse(text);
    if (!unit)
        return std::nullopt;
    Check c;
    c.unitTime = *unit;
    // Unit 12:00:00 and PC 12:00:15 give 15, so the unit is behind; a unit ahead of the PC gives a
    // negative count and is never behind.
    c.secondsBehind = unit->secsTo(pcNow);
    c.behind = c.secondsBehind >= 10;
    return c;
}

} // namespace UnitClock
