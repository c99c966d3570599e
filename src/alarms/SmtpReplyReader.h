#pragma once

#include <QByteArray>
#include <QList>

// One complete server reply: all its lines, the last one "NNN text", the others "NNN-text".
struct SmtpReply
{
    QList<QByteArray> lines; // without their line ends

    // The reply as a text for Feedback: its lines joined by CR LF.
    QString text() const;
    // A reply starting with "4" or "5" refuses what was asked; "4" only for now (worth another try).
    bool isError() const;
    bool isTransient() const;
    // The three-digit code, or 0 when the reply does not start with one.
    int code() const;
    // Whether a reply to EHLO lists the extension (e.g. "STARTTLS").
    bool offers(const QByteArray &extension) const;
    // The words after an extension's keyword, in capitals (for "AUTH": the mechanisms).
    QByteArrayList parameters(const QByteArray &extension) const;
};

// Collects the bytes of a server into whole replies: a reply may arrive split over several reads,
// and one read may end one reply and start the next.
class SmtpReplyReader
{
public:
    // A peer that never ends a line or a reply does not grow the buffer without limit: at this
    // size the text so far is taken as one reply, and its first character judges it.
    static constexpr qsizetype MaxReplyBytes = 64 * 1024;

    // The replies that the new bytes complete, oldest first.
    QList<SmtpReply> feed(const QByteArray &bytes);

private:
    QByteArray m_partialLine;
    SmtpReply m_pending;
    qsizetype m_pendingBytes = 0;
};
