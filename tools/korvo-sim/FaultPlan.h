#pragma once

#include <QList>
#include <optional>

// Misbehaviour asked for by whoever runs the unit (a test, a trainer): the next answers to a
// command, or to any command, come back with a chosen status letter, not at all, or with a
// checksum that does not match.
class FaultPlan
{
public:
    enum class Kind { Letter, Silent, Corrupt };

    struct Fault
    {
        Kind kind = Kind::Letter;
        char letter = 0;
    };

    static constexpr int AnyCommand = -1;

    // `times` answers to `command` (or AnyCommand) get the fault; later faults queue behind.
    void add(int command, Fault fault, int times);
    void clear() { m_pending.clear(); }

    // The fault for this answer, used up as it is taken.
    std::optional<Fault> take(quint8 command);

private:
    struct Pending
    {
        int command;
        Fault fault;
        int remaining;
    };
    QList<Pending> m_pending;
};
