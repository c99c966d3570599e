#pragma once

#include <QString>

// The time editor of a master e-mail entry: always, never, or from one time of day to another,
// as four boxes the operator types into.
struct EmailTimeWindow
{
    enum class Choice { Always, Specified, Never };

    Choice choice = Choice::Never;
    QString fromHour = QStringLiteral("8");
    QString fromMinute = QStringLiteral("00");
    QString toHour = QStringLiteral("16");
    QString toMinute = QStringLiteral("00");

    // The editor preset from a cell: "h:m - h:m" a specified window (parts trimmed), "Always"
    // or "1" always, anything else never. The boxes keep their defaults unless a window is given.
    static EmailTimeWindow fromCell(const QString &text);

    // What a box shows once left: the absolute whole number of its text, at most 24 for an
    // hour and 59 for a minute, in two digits.
    static QString limitHour(const QString &text);
    static QString limitMinute(const QString &text);

    // The cell text: "Always", "Never", or "HH:MM - HH:MM" from the boxes as limited above.
    QString text() const;
};
