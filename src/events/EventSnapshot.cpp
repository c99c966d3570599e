/*
 * Compares the current event records with the copy taken when the unit last held them, one memory
 * item's field at a time, so that only items whose records differ need writing.
 */
#include "EventSnapshot.h"

#include "EventCountUnit.h"

bool EventSnapshot::EventCompare(const EventList &events, Field field, int first, int count) const
{
    // The range is clipped to [0, 128), so a range reaching outside checks only the records that
    // exist.
    for (int e = std::max(first, 0); e < first + count && e < EventRecords::Count; ++e) {
        const UnitEvent &now = events[size_t(e)];
        const UnitEvent &was = m_events[size_t(e)];
        bool same = true;
        switch (field) {
        case Field::Enabled:
            same = (now.Enabled != 0) == (was.Enabled != 0);
            break;
        case Field::Duration:
            // Counts compare by their encoded bytes, as EventRecords writes them.
            same = EventCountUnit::encode(now.Duration) == EventCountUnit::encode(was.Duration);
            break;
        case Field::Period:
            same = EventCountUnit::encode(now.Period) == EventCountUnit::encode(was.Period);
            break;
        case Field::TimeDate:
            // startOf makes a null start equal to the origin start.
            same = EventRecords::startOf(now) == EventRecords::startOf(was);
            break;
        case Field::Action:
            same = now.Action == was.Action;
            break;
        }
        if (!same)
            return false;
    }
    return true;
}

bool EventSnapshot::itemChanged(const EventList &events, const MemoryItem &item) const
{
    const EventRecords::EventRange range = EventRecords::eventsOf(item);
    switch (item.id) {
    case ItemId::EventDurations:
        return !EventCompare(events, Field::Duration, range.first, range.count);
    case ItemId::EventPeriods:
        return !EventCompare(events, Field::Period, range.first, range.count);
    case ItemId::EventStartTimes:
        return !EventCompare(events, Field::TimeDate, range.first, range.count);
    case ItemId::EventActions:
        return !EventCompare(events, Field::Action, range.first, range.count);
    case ItemId::EventEnableBits:
        return !EventCompare(events, Field::Enabled, range.first, range.count);
    default:
        // An item that is not an event field always counts as changed.
        return true;
    }
}
