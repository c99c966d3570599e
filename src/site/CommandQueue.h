#pragma once

#include "QueuedCommand.h"

#include <deque>

// A first-in first-out queue of requests. Its count must fit in one byte, so it holds at most
// 255 records; a push onto a full queue is refused and changes nothing.
class CommandQueue
{
public:
    static constexpr int Capacity = 255;

    quint8 count() const { return quint8(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }
    bool push(const QueuedCommand &record);
    // The oldest record; a Marker record when the queue is empty.
    QueuedCommand pop();
    void clear() { m_records.clear(); }
    // The records waiting, oldest first.
    const std::deque<QueuedCommand> &records() const { return m_records; }

private:
    std::deque<QueuedCommand> m_records;
};
