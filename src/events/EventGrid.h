#pragma once

#include "EventRecords.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One row of the scheduler's grids as plain values: what the event grid and the action grid
// show of a record, and the rules that turn a row back into a record.
struct EventRow
{
    bool checked = false;
    QString type;     // "One-Shot", "Repeating", "Specific"; empty: the row was never filled
    QString duration; // count-and-unit text or "--"
    QString period;
    QString date;     // "MM/DD/YYYY HH:NN", the year "XXXX" for every year
    QString actions;  // canonical step texts joined with ", "

    bool operator==(const EventRow &) const = default;
};

namespace EventGrid {

inline const QString None = QStringLiteral("--");
inline const QString OneMinute = QStringLiteral("1 Mins");

// "001" to "128".
QString eventNumber(int index);
// What the grids show of a record.
EventRow rowOf(const UnitEvent &event);
// The record a row stands for, built on `current` (a start the grid shows as it is keeps its
// seconds). nullopt with `error` set when the row holds what the unit cannot carry; a row
// whose type is empty leaves the record as it is.
std::optional<UnitEvent> eventOf(const EventRow &row, const UnitEvent &current, QString *error = nullptr);
// A type chosen in the type list: the row checked, its counts set as the type needs them and
// an empty date given `now`.
void chooseType(EventRow &row, const QString &type, const QDateTime &now);
// "Clear Item(s)": a one-shot at 01/01/XXXX 00:00, unchecked; the actions stay.
void clearRow(EventRow &row);
// The count editor's text: the count and the unit name; nullopt with `error` when the count
// cannot be stored.
std::optional<QString> countText(const QString &number, const QString &unit, QString *error = nullptr);
// The unit name with which a cell text ends ("Mins" when none) and the count before it.
QString unitOfCell(const QString &cell);
QString countOfCell(const QString &cell);

} // namespace EventGrid
