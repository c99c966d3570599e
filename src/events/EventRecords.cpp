/*
 * Maps between the unit's event area, read and written one memory item at a time, and the 128
 * UnitEvent records. eventsOf gives the records an item covers. ProcessDownloadedEvents fills that
 * field of those records from received bytes, and itemBytes builds the bytes back, refusing counts
 * or starts the item cannot hold. Starts are seconds since the start of 2000, local time, and the
 * year 2000 marks a start that repeats every year, which the grid and show forms write as XXXX.
 */
#include "EventRecords.h"

#include "EventCountUnit.h"
#include "EventSteps.h"
#include "UnitMemoryMap.h"
#include "modBinaryUtils.h"

#include <QStringList>
#include <limits>

namespace EventRecords {

namespace {

const QDate kEpoch(2000, 1, 1);

QDateTime stampOrigin()
{
    return QDateTime(kEpoch, QTime(0, 0), Qt::LocalTime);
}

} // namespace

QStringList eventTypeNames()
{
    return {QStringLiteral("One-Shot"), QStringLiteral("Repeating"), QStringLiteral("Specific")};
}

QString typeName(EventType type)
{
    // The enum's values index eventTypeNames, so the two orders must match.
    return eventTypeNames().at(int(type));
}

EventType typeOf(quint8 durationByte, quint8 periodByte)
{
    // Only the low six bits of each byte hold the count, and when the period count is zero the
    // duration is not looked at.
    if ((periodByte & 0x3F) == 0)
        return EventType::OneShot;
    return (durationByte & 0x3F) == 0 ? EventType::Repeating : EventType::Specific;
}

QDateTime startOf(const UnitEvent &event)
{
    return startOf(event.TimeDate);
}

QDateTime startOf(const QDateTime &start)
{
    // A start with no valid date stands for the origin, midnight at the opening of 2000, which
    // means every year.
    return start.date().isValid() ? start : stampOrigin();
}

QDateTime firstStart()
{
    // For the qint32 minimum of -2147483648 seconds, division truncates to -24855 days with a
    // remainder of -11648. Borrowing one day gives 24856 days before the epoch at 74752 seconds,
    // which is 20:45:52.
    const qint64 first = std::numeric_limits<qint32>::min();
    return QDateTime(kEpoch.addDays(first / 86400 - 1),
                     QTime::fromMSecsSinceStartOfDay(int(first % 86400 + 86400) * 1000), Qt::LocalTime);
}

QDateTime lastStart()
{
    const qint64 last = std::numeric_limits<qint32>::max();
    // For the qint32 maximum of 2147483647 seconds, this gives 24855 days after the epoch at 11647
    // seconds, which is 03:14:07.
    return QDateTime(kEpoch.addDays(last / 86400), QTime::fromMSecsSinceStartOfDay(int(last % 86400) * 1000),
                     Qt::LocalTime);
}

bool startFits(const QDateTime &start)
{
    if (!start.date().isValid())
        return true; // no date: 2000, every year
    const QDate d = start.date();
    const QTime t = start.time();
    const QDateTime first = firstStart(), last = lastStart();
    // Compared as dates and times of day, as the unit counts them: no time zone comes between.
    if (d < first.date() || d > last.date())
        return false;
    if (d == first.date() && t < first.time())
        return false;
    // Within the range of days, only the first and last days need their time of day compared.
    return d < last.date() || t <= last.time();
}

QString gridDate(const QDateTime &start)
{
    QString text = startOf(start).toString(QStringLiteral("MM/dd/yyyy HH:mm"));
    // Only the year can hold four digits in this form, so replacing 2000 marks an every-year
    // start.
    return text.replace(QStringLiteral("2000"), QStringLiteral("XXXX"));
}

std::optional<QDateTime> fromGridDate(const QString &text)
{
    QString t = text.trimmed();
    // An empty cell means the every-year midnight origin.
    if (t.isEmpty())
        return stampOrigin();
    // "02/29/XXXX" reads as 29 February 2000, a leap year, so that it stays every year.
    t.replace(QStringLiteral("XXXX"), QStringLiteral("2000"));
    const QDateTime value = QDateTime(QDate::fromString(t.left(10), QStringLiteral("MM/dd/yyyy")),
                                      QTime::fromString(t.mid(11), QStringLiteral("HH:mm")), Qt::LocalTime);
    // The text must be exactly 16 characters with a space at index 10, so "3/5/XXXX 8:30" or any
    // trailing text is refused. "03/15/XXXX 08:30" reads as that day of 2000 at 08:30.
    if (!value.date().isValid() || !value.time().isValid() || t.size() != 16 || t[10] != QLatin1Char(' '))
        return std::nullopt;
    return value;
}

QString showDate(const QDateTime &start)
{
    const QDateTime s = startOf(start);
    QString text = s.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (s.date().year() == EveryYear)
        text.replace(0, 4, QStringLiteral("XXXX"));
    return text;
}

EventRange eventsOf(const MemoryItem &item)
{
    switch (item.id) {
    case ItemId::EventStartTimes:
        // Start stamps take 4 bytes each, so a start-time block carries 32 events and block index
        // 2 covers events 64 to 95. Action blocks carry 16 events, and every other item covers all
        // 128.
        return {item.index * EventsPerStartBlock, EventsPerStartBlock};
    case ItemId::EventActions:
        return {item.index * EventsPerActionBlock, EventsPerActionBlock};
    default:
        return {0, Count};
    }
}

bool ProcessDownloadedEvents(EventList &events, const UnitMemoryMap &map, const QByteArray &bytes, int address)
{
    const auto item = map.itemAt(address);
    // The item must be known and all its bytes present before any record is touched.
    if (!item || bytes.size() < item->length)
        return false;
    const EventRange range = eventsOf(*item);
    for (int j = 0; j < range.count; ++j) {
        // The range must lie inside the 128 records, as eventsOf gives it for the item ids it
        // knows.
        UnitEvent &event = events[size_t(range.first + j)];
        switch (item->id) {
        case ItemId::EventDurations:
            event.Duration = EventCountUnit::KorvoFormat2Str(quint8(bytes[j]));
            break;
        case ItemId::EventPeriods:
            event.Period = EventCountUnit::KorvoFormat2Str(quint8(bytes[j]));
            break;
        case ItemId::EventStartTimes:
            event.TimeDate = modBinaryUtils::ConvertKorvoFormat2Date(bytes, StampBytes * j);
            break;
        case ItemId::EventActions:
            for (int b = 0; b < UnitEvent::ActionBytes; ++b)
                event.Action[size_t(b)] = quint8(bytes[UnitEvent::ActionBytes * j + b]);
            break;
        case ItemId::EventEnableBits:
            // Enable bits are packed eight to a byte, lowest bit first: event 10 of the item is
            // bit 2 of byte 1.
            event.Enabled = (quint8(bytes[j / 8]) >> (j % 8)) & 1 ? UnitEvent::EnabledValue : 0;
            break;
        default:
            // Any other item id stops at the first record, before anything is changed.
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> itemBytes(const EventList &events, const MemoryItem &item, QString *error)
{
    const EventRange range = eventsOf(item);
    QByteArray out;
    for (int j = 0; j < range.count; ++j) {
        const int e = range.first + j;
        const UnitEvent &event = events[size_t(e)];
        const auto fail = [&](const QString &why) {
            if (error)
                *error = QStringLiteral("Event %1: %2").arg(e + 1).arg(why);
            return std::nullopt;
        };
        switch (item.id) {
        case ItemId::EventDurations:
        case ItemId::EventPeriods: {
            QString why;
            const auto b = EventCountUnit::encode(item.id == ItemId::EventDurations ? event.Duration : event.Period, &why);
            if (!b)
                return fail(why);
            out += char(*b);
            break;
        }
        case ItemId::EventStartTimes:
            if (!startFits(event.TimeDate))
                return fail(QStringLiteral("the start must lie between %1 and %2.")
                                .arg(firstStart().toString(QStringLiteral("MM/dd/yyyy HH:mm")),
                                     lastStart().toString(QStringLiteral("MM/dd/yyyy HH:mm"))));
            out += modBinaryUtils::ConvertDate2KorvoFormat(event.TimeDate);
            break;
        case ItemId::EventActions:
            for (quint8 b : event.Action)
                out += char(b);
            break;
        case ItemId::EventEnableBits:
            // A zero byte is opened at every eighth event and then the event's bit is set in it,
            // the reverse of the unpacking in ProcessDownloadedEvents.
            if (j % 8 == 0)
                out += '\0';
            if (event.Enabled != 0)
                out[j / 8] = char(quint8(out[j / 8]) | (1 << (j % 8)));
            break;
        default:
            return fail(QStringLiteral("not an event item"));
        }
    }
    // The built length must equal the item's length, which catches an item whose size does not
    // match the records it covers.
    if (out.size() != item.length) {
        if (error)
            *error = QStringLiteral("The event item at %1 does not fit its %2 bytes.").arg(item.address).arg(item.length);
        return std::nullopt;
    }
    return out;
}

QString showLine(int eventNumber, const UnitEvent &event)
{
    // The counts go through their byte form, so the line shows them as the unit would store them
    // and derives the type the same way a download does.
    const quint8 duration = EventCountUnit::EventStr2KorvoFormat(event.Duration);
    const quint8 period = EventCountUnit::EventStr2KorvoFormat(event.Period);
    return QStringLiteral("event=%1 enabled=%2 type=%3 duration=%4 period=%5 start=%6 actions=%7")
        .arg(eventNumber)
        .arg(event.Enabled != 0 ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(typeName(typeOf(duration, period)))
        .arg(EventCountUnit::KorvoFormat2Str(duration))
        .arg(EventCountUnit::KorvoFormat2Str(period))
        .arg(showDate(event.TimeDate))
        .arg(EventSteps::sequenceText(event.Action));
}

} // namespace EventRecords
