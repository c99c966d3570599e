/*
 * Holds the faults a test asked for and hands them out one answer at a time. Queued per-command
 * faults come first, in the order they were added; when none match, a seeded random draw may pick
 * a harmless fault. Read faults form a separate queue keyed by memory and address, consulted only
 * through takeRead. clear empties both queues and turns random faults off, but it leaves the
 * generator where it was.
 */
#include "FaultPlan.h"

#include <algorithm>

std::optional<FaultPlan::Fault> FaultPlan::parse(const QString &text)
{
    // The text is lowered first, so "DROP" parses, and a letter comes back in lower case.
    const QString t = text.toLower();
    Fault fault;
    if (t == QLatin1String("drop") || t == QLatin1String("silent"))
        fault.kind = Kind::Drop;
    else if (t == QLatin1String("corrupt"))
        fault.kind = Kind::Corrupt;
    else if (t == QLatin1String("split"))
        fault = {Kind::Split, 0, SplitPauseMs};
    else if (t == QLatin1String("delay"))
        fault = {Kind::Delay, 0, DefaultDelayMs};
    else if (t.startsWith(QLatin1String("delay:"))) {
        bool ok = false;
        const int ms = t.mid(6).toInt(&ok);
        // Delays run from 0 to 600000 ms; "delay:abc" and "delay:-5" are refused.
        if (!ok || ms < 0 || ms > 600000)
            return std::nullopt;
        fault = {Kind::Delay, 0, ms};
    } else if (t == QLatin1String("garbage"))
        fault.kind = Kind::Garbage;
    else if (t == QLatin1String("stop"))
        fault.kind = Kind::Stop;
    else if (t == QLatin1String("close"))
        fault.kind = Kind::Close;
    else if (t.size() == 1 && t.at(0).isLetter())
        fault.letter = t.at(0).toLatin1();
    else
        return std::nullopt;
    return fault;
}

void FaultPlan::add(int command, Fault fault, int times)
{
    // A count of zero or less adds nothing.
    if (times > 0)
        m_pending.append({command, fault, times});
}

void FaultPlan::setRandom(int percent, quint32 seed)
{
    m_percent = std::clamp(percent, 0, 100);
    m_random.seed(seed);
}

void FaultPlan::addRead(int memory, int address, Fault fault, int times)
{
    if (times > 0)
        m_reads.append({memory, address, fault, times});
}

std::optional<FaultPlan::Fault> FaultPlan::takeRead(int memory, int address)
{
    for (int i = 0; i < m_reads.size(); ++i) {
        PendingRead &p = m_reads[i];
        if (p.memory != memory || p.address != address)
            continue;
        const Fault fault = p.fault;
        if (--p.remaining == 0)
            m_reads.removeAt(i);
        return fault;
    }
    return std::nullopt;
}

void FaultPlan::clear()
{
    m_pending.clear();
    m_reads.clear();
    m_percent = 0;
}

std::optional<FaultPlan::Fault> FaultPlan::take(quint8 command)
{
    for (int i = 0; i < m_pending.size(); ++i) {
        Pending &p = m_pending[i];
        // The first matching entry wins, so a later entry for the same command waits until the
        // earlier one is used up.
        if (p.command != AnyCommand && p.command != command)
            continue;
        const Fault fault = p.fault;
        if (--p.remaining == 0)
            m_pending.removeAt(i);
        return fault;
    }
    // With percent 30, a draw of 0 to 29 out of 0 to 99 gives a fault, so about three answers in
    // ten get one.
    if (m_percent == 0 || int(m_random.bounded(100)) >= m_percent)
        return std::nullopt;
    // Stop and Close are never drawn at random.
    static constexpr Kind harmless[] = {Kind::Drop, Kind::Corrupt, Kind::Split, Kind::Delay, Kind::Garbage};
    const Kind kind = harmless[m_random.bounded(int(std::size(harmless)))];
    return Fault{kind, 0, kind == Kind::Split ? SplitPauseMs : DefaultDelayMs};
}
