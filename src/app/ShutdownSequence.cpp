#include "ShutdownSequence.h"

#include "Clock.h"
#include "ErrorTrap.h"
#include "Program.h"
#include "ShutdownParticipant.h"

ShutdownSequence::ShutdownSequence(Program &program, std::function<void()> processShutDown, QObject *parent)
    : QObject(parent), m_program(program), m_processShutDown(std::move(processShutDown))
{
    m_timer.setInterval(TickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &ShutdownSequence::tick);
}

void ShutdownSequence::start()
{
    if (!m_finished && !m_timer.isActive())
        m_timer.start();
}

void ShutdownSequence::tick()
{
    // Stopping a site waits with the event loop running, so the next timeout can arrive while
    // this tick is still busy; it is that same tick's work and is skipped.
    if (m_inTick || m_finished)
        return;
    m_inTick = true;

    ErrorTrap::guard(m_program, [&] {
        m_program.PrintMsg(QStringLiteral("Main"), QStringLiteral("Terminating all processes.  Please wait..."));
    });
    if (!m_firstTick.isValid())
        m_firstTick = m_program.clock().now();

    const bool allReady = stopAllAndAskReady();
    const bool tookTooLong = m_firstTick.msecsTo(m_program.clock().now()) > GiveUpMilliseconds;
    if (allReady || tookTooLong) {
        m_timer.stop();
        m_finished = true;
        ErrorTrap::guard(m_program, [&] {
            if (m_processShutDown)
                m_processShutDown();
        });
    }
    m_inTick = false;
}

bool ShutdownSequence::stopAllAndAskReady()
{
    std::vector<ShutdownParticipant *> participants;
    ErrorTrap::guard(m_program, [&] {
        if (m_participants)
            participants = m_participants();
    });

    bool allReady = true;
    for (ShutdownParticipant *participant : participants) {
        // A site whose stop fails is logged and counted as idle: a fault in one site must not
        // keep the program from saving and ending.
        ErrorTrap::guard(m_program, [&] {
            participant->shutDownSite();
            if (!participant->ReadyForShutDown())
                allReady = false;
        });
    }
    return allReady;
}
