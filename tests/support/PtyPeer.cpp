/*
 * Opens a non-blocking pseudo-terminal master, records the slave's path and keeps the slave open
 * in raw mode. A read notifier drives onReadable, which keeps every byte, offers each chunk to the
 * raw reply and splits the stream on 0xC0 flags into frames for the frame reply. A second notifier
 * on the same descriptor drains the queue that writeAsRead fills. hangUp removes both notifiers
 * before closing the descriptors, and the destructor calls it.
 */
#include "PtyPeer.h"

#include <QTimer>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer()
{
    // O_NONBLOCK lets the read loop in onReadable stop when the terminal is drained instead of
    // blocking the event loop; O_NOCTTY keeps the terminal from becoming the test's controlling
    // terminal.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return;
    // On failure m_master stays -1, so isOpen() is false, no notifiers exist and every writer sees
    // the closed state.
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    // Holding the slave open ourselves keeps the master from seeing a hang-up whenever the code
    // under test closes and reopens the port; it also lets us make the line raw.
    m_keepSlave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    if (m_keepSlave >= 0) {
        termios tio{};
        tcgetattr(m_keepSlave, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_keepSlave, TCSANOW, &tio);
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PtyPeer::onReadable);
    // The write notifier stays off until bytes are queued, since a writable descriptor would
    // otherwise fire it continuously.
    m_writeNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Write);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, &PtyPeer::onWritable);
}

PtyPeer::~PtyPeer()
{
    hangUp();
}

bool PtyPeer::mapAsPort(const QString &portMapDirectory, int port) const
{
    QDir().mkpath(portMapDirectory);
    const QString link = portMapDirectory + QStringLiteral("/COM") + QString::number(port);
    // QFile::link does not replace an existing name, so a link left from an earlier run is removed
    // first; port 3 becomes <dir>/COM3.
    QFile::remove(link);
    return QFile::link(m_slavePath, link);
}

void PtyPeer::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    // Retries on EAGAIN and EINTR until every byte is out, spinning while the terminal is full;
    // any other error abandons the rest.
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (errno != EAGAIN && errno != EINTR)
            break;
    }
}

void PtyPeer::writeAsRead(const QByteArray &bytes)
{
    m_unwritten += bytes;
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(true);
}

void PtyPeer::onWritable()
{
    // Writes as much as the terminal takes now; accepted bytes leave the front of the queue, a
    // hard error drops the whole queue, and the notifier is switched off once nothing is left.
    const ssize_t n = m_master >= 0 ? ::write(m_master, m_unwritten.constData(), size_t(m_unwritten.size())) : -1;
    if (n > 0)
        m_unwritten.remove(0, n);
    else if (n < 0 && errno != EAGAIN && errno != EINTR)
        m_unwritten.clear();
    m_writeNotifier->setEnabled(!m_unwritten.isEmpty());
}

void PtyPeer::writeSlowly(const QByteArray &bytes, int pauseMs)
{
    // Byte i fires at i * pauseMs, so with 50 ms the third byte goes out at 100 ms; the timers
    // belong to this peer and die with it.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        QTimer::singleShot(int(i) * pauseMs, this, [this, c = bytes.at(i)] { write(QByteArray(1, c)); });
}

QByteArray PtyPeer::takeReceived()
{
    QByteArray all = m_received;
    m_received.clear();
    return all;
}

void PtyPeer::hangUp()
{
    // The notifiers go before the descriptor they watch is closed.
    m_notifier.reset();
    m_writeNotifier.reset();
    if (m_keepSlave >= 0)
        ::close(m_keepSlave);
    if (m_master >= 0)
        ::close(m_master);
    // Both set to -1 so the destructor's second hangUp and any later write do nothing.
    m_keepSlave = m_master = -1;
}

void PtyPeer::onReadable()
{
    char buffer[4096];
    for (;;) {
        // Reads until the master returns nothing more (no data yet, or an error).
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        m_received.append(buffer, n);
        if (m_rawReply) {
            const QByteArray answer = m_rawReply(QByteArray(buffer, n));
            if (!answer.isEmpty())
                write(answer);
        }
        // m_pending survives across reads, so a frame split over two reads is joined. A flag with
        // nothing pending, such as an opening flag or two flags back to back, is skipped: C0 01 02
        // C0 yields the single frame 01 02.
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c != char(0xC0)) {
                m_pending.append(c);
                continue;
            }
            if (m_pending.isEmpty())
                continue;
            ++m_frames;
            const QByteArray frame = m_pending;
            m_pending.clear();
            if (m_reply) {
                const QByteArray answer = m_reply(frame);
                if (!answer.isEmpty())
                    write(answer);
            }
        }
    }
}
