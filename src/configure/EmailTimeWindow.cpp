/*
 * Parses and formats the time-window cell of a master e-mail entry. fromCell splits a cell into a
 * choice and four box texts without checking them. text() rebuilds the cell, passing each box
 * through the same clamping that limitHour and limitMinute apply. Every time of a specified window
 * therefore comes out as two digits.
 */
#include "EmailTimeWindow.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int MaxHour = 24;
constexpr int MaxMinute = 59;

// The whole number a box's text starts with (sign included), 0 for none.
long long leadingWhole(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == u'-' || t.at(end) == u'+'))
        ++end;
    // Reads at most 12 characters, sign included, so the value fits a long long. Example: "7am"
    // gives 7, and "abc" gives 0.
    while (end < t.size() && t.at(end).isDigit() && end < 12)
        ++end;
    bool ok = false;
    const long long value = t.left(end).toLongLong(&ok);
    return ok ? value : 0;
}

QString limited(const QString &text, int limit)
{
    // Example: "-5" gives "05", "75" as a minute gives "59", and empty text gives "00".
    const long long value = std::min<long long>(std::llabs(leadingWhole(text)), limit);
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

EmailTimeWindow EmailTimeWindow::fromCell(const QString &text)
{
    EmailTimeWindow window;
    if (text.contains(u'-')) {
        // Only the first two parts are used, and value() makes any missing part an empty string.
        // Example: "8:00 - 16:00" gives "8", "00", "16", "00" after trimming.
        const QStringList times = text.split(u'-');
        const QStringList from = times.value(0).split(u':');
        const QStringList to = times.value(1).split(u':');
        window.choice = Choice::Specified;
        window.fromHour = from.value(0).trimmed();
        window.fromMinute = from.value(1).trimmed();
        window.toHour = to.value(0).trimmed();
        window.toMinute = to.value(1).trimmed();
    } else if (text == QLatin1String("Always") || text == QLatin1String("1")) {
        window.choice = Choice::Always;
    }
    return window;
}

QString EmailTimeWindow::limitHour(const QString &text)
{
    return limited(text, MaxHour);
}

QString EmailTimeWindow::limitMinute(const QString &text)
{
    return limited(text, MaxMinute);
}

QString EmailTimeWindow::text() const
{
    switch (choice) {
    case Choice::Always:
        return QStringLiteral("Always");
    case Choice::Never:
        return QStringLiteral("Never");
    case Choice::Specified:
        break;
    }
    return limitHour(fromHour) + u':' + limitMinute(fromMinute) + QStringLiteral(" - ") + limitHour(toHour) + u':'
           + limitMinute(toMinute);
}
