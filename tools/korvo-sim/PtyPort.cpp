/*
 * Opens a pseudo-terminal pair and keeps both ends. The master end is read through a socket
 * notifier, and each chunk is emitted as received(). Outgoing bytes queue in m_out. flush() writes
 * what the line accepts. When pacing is set, flush() uses a budget that grows at baud/10 bytes per
 * second of elapsed time, and a 5 ms timer retries it. A write notifier is enabled only while the
 * master end reports that it would block.
 */
#include "PtyPort.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct SpeedName
{
    speed_t speed;
    int baud;
};

constexpr SpeedName Speeds[] = {
    {B1200, 1200}, {B2400, 2400}, {B4800, 4800}, {B9600, 9600}, {B19200, 19200},
    {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
};

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PtyPort::PtyPort(QObject *parent)
    : QObject(parent)
{
    // At 9600 baud one 5 ms tick earns 4.8 bytes; the fraction carries over in m_budget.
    m_pace.setInterval(5);
    connect(&m_pace, &QTimer::timeout, this, &PtyPort::flush);
}

PtyPort::~PtyPort()
{
    close();
}

bool PtyPort::open(QString *error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    char name[128] = {};
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || ::ptsname_r(m_master, name, sizeof name) != 0) {
        *error = systemError("pseudo-terminal");
        close();
        return false;
    }
    m_devicePath = QString::fromLocal8Bit(name);
    // Raw mode and speed are set through this end, and lineBaud() later reads back the speed the
    // program chose.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        *error = systemError("open pseudo-terminal");
        close();
        return false;
    }
    // A raw line at the unit's default speed until the program sets its own.
    termios tio {};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B38400);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyPort::readAvailable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyPort::flush);
    return true;
}

void PtyPort::close()
{
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // -1 marks the port closed for isOpen(), write() and flush(). A second close() finds nothing
    // left to close.
    m_slave = m_master = -1;
    m_out.clear();
    m_pace.stop();
}

int PtyPort::lineBaud() const
{
    termios tio {};
    if (m_slave < 0 || ::tcgetattr(m_slave, &tio) != 0)
        return 0;
    // A speed missing from Speeds reads as 0, the same as an unreadable line.
    const speed_t speed = ::cfgetospeed(&tio);
    for (const SpeedName &s : Speeds)
        if (s.speed == speed)
            return s.baud;
    return 0;
}

void PtyPort::setPacing(int baud)
{
    // Negative values mean no pacing. The flush lets queued bytes move at the new rate right away.
    m_pacingBaud = baud > 0 ? baud : 0;
    flush();
}

void PtyPort::readAvailable()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            // Each read up to 4096 bytes is emitted as its own chunk, so one burst from the
            // program may arrive as several signals.
            emit received(QByteArray(buffer, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return; // EAGAIN: all read; EIO cannot happen while the slave end is held open
    }
}

void PtyPort::write(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    // The clock restarts only when the queue is empty, so idle time never builds up into a burst.
    // The budget of 1 lets the first byte out before any time has passed.
    if (m_out.isEmpty() && m_pacingBaud > 0) {
        m_paceClock.start();
        m_pacedUntilNs = 0;
        m_budget = 1; // the first byte goes at once
    }
    m_out.append(bytes);
    flush();
}

void PtyPort::flush()
{
    if (m_master < 0 || m_out.isEmpty()) {
        m_pace.stop();
        if (m_writeNotifier)
            m_writeNotifier->setEnabled(false);
        return;
    }
    qsizetype allowed = m_out.size();
    if (m_pacingBaud > 0) {
        // Nanoseconds: whole milliseconds would lose a part of every tick and slow the line.
        const qint64 now = m_paceClock.nsecsElapsed();
        // Example at 9600 baud: 5,000,000 ns × 960 / 1e9 = 4.8 bytes. qsizetype(4.8) allows 4, and
        // the 0.8 that remains stays in the budget for the next tick.
        m_budget += double(now - m_pacedUntilNs) * (m_pacingBaud / 10.0) / 1e9;
        m_pacedUntilNs = now;
        allowed = std::min<qsizetype>(allowed, qsizetype(m_budget));
    }
    if (allowed > 0) {
        const ssize_t n = ::write(m_master, m_out.constData(), size_t(allowed));
        if (n > 0) {
            m_out.remove(0, n);
            // Only bytes actually written are charged, so a short write keeps its unused budget.
            if (m_pacingBaud > 0)
                m_budget -= double(n);
        }
        const bool blocked = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (n < 0 && !blocked && errno != EINTR)
            m_out.clear(); // the line is gone; what was waiting cannot be delivered
        // On EAGAIN the write notifier calls flush() again once the line drains; after a write
        // that went through, it is switched off.
        m_writeNotifier->setEnabled(blocked);
    }
    // The timer runs only while paced bytes remain. Unpaced leftovers wait for the write notifier
    // instead.
    if (m_pacingBaud > 0 && !m_out.isEmpty())
        m_pace.start();
    else if (m_out.isEmpty())
        m_pace.stop();
}
