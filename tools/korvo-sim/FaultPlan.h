#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <optional>

// Misbehaviour asked for by whoever runs the unit (a test, a trainer): the next answers to a
// command, or to any command, come back wrong, or at random with a seeded chance.
class FaultPlan
{
public:
    enum class Kind {
        Letter,   // answer with a chosen status letter
        Drop,     // no answer at all
        Corrupt,  // a checksum byte that does not match
        Split,    // the answer in two parts with a pause between them
        Delay,    // the whole answer late
        Garbage,  // noise on the line before the start flag
        Stop,     // no answers to anything until the faults are cleared or the power cycles
        Close,    // the device goes away (unplugged) instead of answering
    };

    struct Fault
    {
        Kind kind = Kind::Letter;
        char letter = 0;
        int delayMs = 0;  // Split and Delay: the pause
    };

    static constexpr int AnyCommand = -1;
    static constexpr int DefaultDelayMs = 1000;
    static constexpr int SplitPauseMs = 100;

    // "s" (any status letter), "drop" (or "silent"), "corrupt", "split", "delay" or "delay:MS",
    // "garbage", "stop", "close".
    static std::optional<Fault> parse(const QString &text);

    // `times` answers to `command` (or AnyCommand) get the fault; later faults queue behind.
    void add(int command, Fault fault, int times);
    // Every answer gets one of the harmless faults (drop, corrupt, split, delay, garbage) with a
    // chance of `percent`, drawn from `seed`.
    void setRandom(int percent, quint32 seed);
    void clear();

    // The fault for this answer, used up as it is taken.
    std::optional<Fault> take(quint8 command);

    // `times` reads of the memory item that starts at `address` of memory `memory` (an index of
    // the unit's memories) get the fault, whatever else is asked of the unit meanwhile.
    void addRead(int memory, int address, Fault fault, int times);
    // The fault for a read of `address`, used up as it is taken.
    std::optional<Fault> takeRead(int memory, int address);

private:
    struct Pending
    {
        int command;
        Fault fault;
        int remaining;
    };
    struct PendingRead
    {
        int memory;
        int address;
        Fault fault;
        int remaining;
    };
    QList<Pending> m_pending;
    QList<PendingRead> m_reads;
    int m_percent = 0;
    QRandomGenerator m_random;
};
