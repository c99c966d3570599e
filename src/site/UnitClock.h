#pragma once

#include <QByteArray>
#include <QDateTime>
#include <optional>

// The unit's clock as its poll answers carry it ("HH:MM:SS MM/DD/YY" and similar forms).
namespace UnitClock {

// The date-time of a clock text; two-digit years are years of this century.
std::optional<QDateTime> parse(const QByteArray &text);

// The form the program shows and keeps: "MM-DD-YYYY HH:NN".
QString display(const QDateTime &when);

// What a clock check decides: whether the unit is 10 or more seconds behind the PC.
struct Check
{
    bool behind = false;
    qint64 secondsBehind = 0;
    QDateTime unitTime;
};

// nullopt when the text is not a date.
std::optional<Check> check(const QByteArray &text, const QDateTime &pcNow);

} // namespace UnitClock
