/*
 * A signal handler writes one byte into one end of a socket pair, and a QSocketNotifier on the
 * other end reads it inside the event loop and emits stopRequested there, where any Qt code may
 * run.
 */
#include "StopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

int StopSignals::s_fds[2] = {-1, -1};

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    // When the pair cannot be made, no handler is installed and SIGINT and SIGTERM keep their
    // default actions.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char c = 0;
        if (::read(s_fds[1], &c, 1) > 0)
            emit stopRequested();
    });
    struct sigaction action {};
    // The descriptors are static because the handler is a plain function with no object to reach.
    action.sa_handler = &StopSignals::handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// Default actions come back before the descriptors close, so a late signal never writes to a
// closed socket.
StopSignals::~StopSignals()
{
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    delete m_notifier;
    for (int &fd : s_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void StopSignals::handler(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(s_fds[0], &c, 1);
}
