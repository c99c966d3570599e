/*
 * Keeps records in a deque, appending at the back while under `Capacity` and taking from the
 * front.
 */
#include "CommandQueue.h"

bool CommandQueue::push(const QueuedCommand &record)
{
    if (int(m_records.size()) >= Capacity)
        return false;
    m_records.push_back(record);
    return true;
}

QueuedCommand CommandQueue::pop()
{
    if (m_records.empty())
        return QueuedCommand{};
    QueuedCommand oldest = std::move(m_records.front());
    m_records.pop_front();
    return oldest;
}
