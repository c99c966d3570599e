#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <functional>
#include <memory>

// The far end of a pseudo-terminal for link tests: the code under test opens slavePath() with
// a real serial port; the test reads what it wrote and answers with any bytes it likes.
// When a reply function is set, each complete request frame (flag, bytes, flag) is handed to
// it and what it returns is written back; an empty answer leaves the request unanswered.
class PtyPeer : public QObject
{
    Q_OBJECT
public:
    using Reply = std::function<QByteArray(const QByteArray &frameBetweenFlags)>;

    PtyPeer();
    ~PtyPeer() override;

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // Registers the slave as COM<port> of a program home's port map.
    bool mapAsPort(const QString &portMapDirectory, int port) const;

    void write(const QByteArray &bytes);
    // Writes the bytes one at a time with a pause between them, from timers: it returns at once.
    void writeSlowly(const QByteArray &bytes, int pauseMs);
    // Queues more bytes than the terminal holds: they go out as the other side reads them, from
    // the event loop, and the call returns at once.
    void writeAsRead(const QByteArray &bytes);

    void setReply(Reply reply) { m_reply = std::move(reply); }
    // Answers raw bytes as they arrive (a modem's command lines, say), before any framing.
    void setRawReply(Reply reply) { m_rawReply = std::move(reply); }

    // Everything received since the last take.
    QByteArray takeReceived();
    const QByteArray &received() const { return m_received; }
    int framesReceived() const { return m_frames; }

    // Closes the master: the device vanishes under the code under test.
    void hangUp();

private:
    void onReadable();
    void onWritable();

    int m_master = -1;
    int m_keepSlave = -1;
    QString m_slavePath;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    QByteArray m_unwritten;
    QByteArray m_received;
    QByteArray m_pending;
    Reply m_reply;
    Reply m_rawReply;
    int m_frames = 0;
};
