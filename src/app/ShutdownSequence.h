#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

class Program;
class ShutdownParticipant;

// Stops every site before the program saves and ends.
//
// The stop is spread over 250 ms ticks so that an exchange in progress, which waits with the
// event loop running, can finish first. Each tick asks every site to stop its command timer and
// whether it is idle; when all are idle, or when more than five seconds have passed since the
// first tick, the timer stops and `processShutDown` runs: a site that never falls idle cannot keep
// the program from ending.
class ShutdownSequence : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMilliseconds = 250;
    static constexpr qint64 GiveUpMilliseconds = 5000;

    using ParticipantSource = std::function<std::vector<ShutdownParticipant *>()>;

    ShutdownSequence(Program &program, std::function<void()> processShutDown, QObject *parent = nullptr);

    // The sites in tab order, asked afresh on every tick. None by default.
    void setParticipantSource(ParticipantSource source) { m_participants = std::move(source); }

    // Starts the ticks; a second request while they run changes nothing.
    void start();
    bool isRunning() const { return m_timer.isActive(); }
    bool isFinished() const { return m_finished; }

public slots:
    // One tick; the timer calls it, and so may a caller that does not want to wait.
    void tick();

private:
    bool stopAllAndAskReady();

    Program &m_program;
    std::function<void()> m_processShutDown;
    ParticipantSource m_participants;
    QTimer m_timer;
    QDateTime m_firstTick;
    bool m_inTick = false;
    bool m_finished = false;
};
