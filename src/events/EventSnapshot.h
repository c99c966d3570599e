#pragma once

#include "EventRecords.h"

// The site's event records as the unit last held them, taken after loading and after every
// transfer: what "Upload Changes Only" compares with.
class EventSnapshot
{
public:
    enum class Field { Enabled, Duration, Period, TimeDate, Action };

    void take(const EventList &events) { m_events = events; }
    const EventList &events() const { return m_events; }

    // True when `field` of events [first, first + count) equals the snapshot. Durations and
    // periods compare by their bytes, so "--" and "0 Mins" are the same to the unit.
    bool EventCompare(const EventList &events, Field field, int first, int count) const;
    // Whether the item needs writing: one of its events' field differs.
    bool itemChanged(const EventList &events, const MemoryItem &item) const;

private:
    EventList m_events{};
};
