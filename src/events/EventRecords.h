#pragma once

#include "MemoryItem.h"
#include "UnitEvent.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

class UnitMemoryMap;

using EventList = std::array<UnitEvent, 128>;

// The unit's event area and the program's event records: the conversions between them, the
// derived event type and the date forms the grid and korvoctl show.
namespace EventRecords {

inline constexpr int Count = 128;
inline constexpr int EventsPerStartBlock = 32;
inline constexpr int EventsPerActionBlock = 16;
inline constexpr int StampBytes = 4;
inline constexpr int EveryYear = 2000; // a start in this year repeats every year

enum class EventType { OneShot, Repeating, Specific };
QStringList eventTypeNames(); // "One-Shot,Repeating,Specific"
QString typeName(EventType type);
// From the counts: no period is a one-shot, a period alone repeats, both make it specific.
EventType typeOf(quint8 durationByte, quint8 periodByte);

// A null start stands for 01-01-2000 00:00.
QDateTime startOf(const UnitEvent &event);
QDateTime startOf(const QDateTime &start);
// The first and last moments the unit's signed 32-bit count of seconds since 2000 can name; a
// start outside is refused, since the codec would store 2000 (every year) in its place.
QDateTime firstStart();
QDateTime lastStart();
bool startFits(const QDateTime &start);

// "MM/DD/YYYY HH:NN", the year as "XXXX" for every year; and back (nullopt when it is no date).
QString gridDate(const QDateTime &start);
std::optional<QDateTime> fromGridDate(const QString &text);
// "yyyy-MM-dd HH:mm:ss" with the year "XXXX" for every year.
QString showDate(const QDateTime &start);

// Stores one event-area item read from the unit into the records; false, changing nothing,
// when the address is not an item of `map` or fewer bytes arrived than the item holds.
bool ProcessDownloadedEvents(EventList &events, const UnitMemoryMap &map, const QByteArray &bytes, int address);

// The bytes of one event-area item; nullopt with `error` set when a record holds what the item
// cannot carry (a count above 63, a start the unit cannot hold).
std::optional<QByteArray> itemBytes(const EventList &events, const MemoryItem &item, QString *error = nullptr);

// The events an item carries: [first, first + count).
struct EventRange
{
    int first = 0;
    int count = 0;
};
EventRange eventsOf(const MemoryItem &item);

// One line of korvoctl's `events show`.
QString showLine(int eventNumber, const UnitEvent &event);

} // namespace EventRecords
