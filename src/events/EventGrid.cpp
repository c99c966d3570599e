/*
 * Converts between a UnitEvent record and the text cells of one grid row. rowOf derives the type
 * from which counts are zero and formats the other cells. eventOf goes back, checking each cell
 * with EventCountUnit, EventRecords and EventSteps before the result is returned. chooseType and
 * clearRow reset the cells as the type list and the clear command need.
 */
#include "EventGrid.h"

#include "EventCountUnit.h"
#include "EventSteps.h"

#include <QStringList>

namespace EventGrid {

namespace {

const QStringList &unitNames()
{
    static const QStringList names = {QStringLiteral("Mins"), QStringLiteral("Hours"), QStringLiteral("Days"),
                                      QStringLiteral("Months")};
    return names;
}

} // namespace

QString eventNumber(int index)
{
    // Turns a zero-based index into a three-digit one-based number: 0 gives "001" and 127 gives
    // "128".
    return QStringLiteral("%1").arg(index + 1, 3, 10, QLatin1Char('0'));
}

EventRow rowOf(const UnitEvent &event)
{
    EventRow row;
    // No period makes a one-shot whatever duration is stored, so both cells show "--".
    if (EventCountUnit::countOf(event.Period) == 0) {
        row.duration = None;
        row.period = None;
        row.type = EventRecords::typeName(EventRecords::EventType::OneShot);
    } else if (EventCountUnit::countOf(event.Duration) == 0) {
        row.duration = None;
        row.period = event.Period;
        row.type = EventRecords::typeName(EventRecords::EventType::Repeating);
    } else {
        row.duration = event.Duration;
        row.period = event.Period;
        row.type = EventRecords::typeName(EventRecords::EventType::Specific);
    }
    row.date = EventRecords::gridDate(event.TimeDate);
    row.checked = event.Enabled == UnitEvent::EnabledValue;
    row.actions = EventSteps::sequenceText(event.Action);
    return row;
}

std::optional<UnitEvent> eventOf(const EventRow &row, const UnitEvent &current, QString *error)
{
    // A row that was never filled stands for no edit.
    if (row.type.isEmpty())
        return current;
    UnitEvent event = current;
    for (const QString *count : {&row.duration, &row.period}) {
        if (!EventCountUnit::encode(*count, error))
            return std::nullopt;
    }
    event.Duration = row.duration;
    event.Period = row.period;
    // The start is parsed only when its cell differs from what the record already shows, so an
    // untouched cell keeps the record's seconds, which the grid form drops.
    if (row.date != EventRecords::gridDate(current.TimeDate)) {
        const auto start = EventRecords::fromGridDate(row.date);
        if (!start) {
            if (error)
                *error = QStringLiteral("'%1' is not a date and time of the form MM/DD/YYYY HH:NN.").arg(row.date);
            return std::nullopt;
        }
        if (!EventRecords::startFits(*start)) {
            if (error)
                *error = QStringLiteral("The unit cannot hold a start on %1.").arg(row.date);
            return std::nullopt;
        }
        event.TimeDate = *start;
    }
    event.Enabled = row.checked ? UnitEvent::EnabledValue : 0;
    const EventSteps::SequenceCheck check = EventSteps::validateSequence(row.actions);
    if (!check.ok()) {
        if (error)
            *error = QStringLiteral("Unrecognized command '%1'.  %2").arg(check.badText, check.why).trimmed();
        return std::nullopt;
    }
    event.Action = check.action;
    return event;
}

void chooseType(EventRow &row, const QString &type, const QDateTime &now)
{
    row.type = type;
    row.checked = true;
    if (type == EventRecords::typeName(EventRecords::EventType::OneShot)) {
        row.duration = None;
        row.period = None;
    } else if (type == EventRecords::typeName(EventRecords::EventType::Repeating)) {
        row.duration = None;
        // A repeating row keeps a period it already has; only a missing one becomes one minute.
        if (row.period == None || row.period.isEmpty())
            row.period = OneMinute;
    } else {
        row.duration = OneMinute;
        row.period = OneMinute;
    }
    if (row.date.isEmpty())
        row.date = now.toString(QStringLiteral("MM/dd/yyyy HH:mm"));
}

void clearRow(EventRow &row)
{
    row.type = EventRecords::typeName(EventRecords::EventType::OneShot);
    row.duration = None;
    row.period = None;
    row.date = QStringLiteral("01/01/XXXX 00:00");
    row.checked = false;
}

std::optional<QString> countText(const QString &number, const QString &unit, QString *error)
{
    // For example, " 5" and "Hours" give "5 Hours", which is checked by encoding it before it is
    // returned.
    const QString text = number.trimmed() + QLatin1Char(' ') + unit;
    if (!EventCountUnit::encode(text, error))
        return std::nullopt;
    return text;
}

QString unitOfCell(const QString &cell)
{
    for (const QString &name : unitNames()) {
        // The first unit name the cell ends with wins, so "--" or any other text gives "Mins".
        if (cell.endsWith(name))
            return name;
    }
    return unitNames().first();
}

QString countOfCell(const QString &cell)
{
    return QString::number(EventCountUnit::countOf(cell));
}

} // namespace EventGrid
