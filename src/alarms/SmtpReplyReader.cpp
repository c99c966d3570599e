/*
 * Parses SMTP server replies. SmtpReply inspects one reply's lines. SmtpReplyReader keeps the
 * partial line, the reply collected so far and its byte count across feed calls, and returns each
 * reply once it is complete.
 */
#include "SmtpReplyReader.h"

#include <QString>

QString SmtpReply::text() const
{
    return QString::fromUtf8(lines.join("\r\n"));
}

bool SmtpReply::isError() const
{
    // A reply with no lines counts as no error.
    const QByteArray first = lines.isEmpty() ? QByteArray() : lines.first();
    return first.startsWith('4') || first.startsWith('5');
}

bool SmtpReply::isTransient() const
{
    return !lines.isEmpty() && lines.first().startsWith('4');
}

int SmtpReply::code() const
{
    // Only the first three characters count, and they must form a number of at least 100: "250-x"
    // gives 250, while "099" and "abc" give 0.
    const QByteArray first = lines.isEmpty() ? QByteArray() : lines.first().left(3);
    bool ok = false;
    const int number = first.toInt(&ok);
    return ok && first.size() == 3 && number >= 100 ? number : 0;
}

bool SmtpReply::offers(const QByteArray &extension) const
{
    for (const QByteArray &line : lines) {
        // The code and its separator, the first four characters, are skipped and the keyword is
        // compared in capitals, so "250-starttls" offers STARTTLS. Every line of the reply is
        // checked.
        if (line.mid(4).simplified().toUpper().split(' ').value(0) == extension.toUpper())
            return true;
    }
    return false;
}

QByteArrayList SmtpReply::parameters(const QByteArray &extension) const
{
    for (const QByteArray &line : lines) {
        QByteArrayList words = line.mid(4).simplified().toUpper().split(' ');
        if (words.value(0) == extension.toUpper())
            return words.mid(1);
    }
    return {};
}

QList<SmtpReply> SmtpReplyReader::feed(const QByteArray &bytes)
{
    QList<SmtpReply> complete;
    auto finishReply = [&] {
        complete.append(m_pending);
        m_pending = {};
        m_pendingBytes = 0;
    };
    for (char c : bytes) {
        if (c != '\n') {
            m_partialLine += c;
            // A line that never ends is cut once the pending reply plus this line reach
            // MaxReplyBytes, and it is closed as the last line of that reply.
            if (m_pendingBytes + m_partialLine.size() >= MaxReplyBytes) {
                m_pending.lines.append(m_partialLine);
                m_partialLine.clear();
                finishReply();
            }
            continue;
        }
        // A bare LF also ends a line; a CR just before it is dropped.
        if (m_partialLine.endsWith('\r'))
            m_partialLine.chop(1);
        const QByteArray line = m_partialLine;
        m_partialLine.clear();
        m_pending.lines.append(line);
        // The +2 counts a CR LF for each line, even when only LF arrived.
        m_pendingBytes += line.size() + 2;
        // Every line but the last of a reply has "-" right after its three-digit code.
        const bool continues = line.size() >= 4 && line.at(3) == '-';
        // The size limit also ends a reply whose lines keep continuing; a line shorter than four
        // characters always ends its reply.
        if (!continues || m_pendingBytes >= MaxReplyBytes)
            finishReply();
    }
    // Bytes after the last LF stay in m_partialLine for the next feed.
    return complete;
}
