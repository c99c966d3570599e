#pragma once

#include "OutgoingMail.h"

#include <QByteArray>
#include <QDateTime>

// The bytes of one message: its header block and body, for the SMTP DATA phase or for the local
// mail system.
class MailComposer
{
public:
    // How the body travels: as it is when it is ASCII in lines SMTP carries; as UTF-8 when the
    // path takes 8-bit data (a server offering 8BITMIME, the local mail system); quoted-printable
    // otherwise, and always when a line is longer than SMTP carries (an HTML log's one-line table).
    enum class BodyEncoding { SevenBit, EightBit, QuotedPrintable };

    // `now` dates the message; `hostName` goes into its Message-ID; `eightBitPath` says whether
    // the way to the reader takes 8-bit data.
    MailComposer(const OutgoingMail &mail, const QDateTime &now, const QString &hostName, bool eightBitPath);

    // The header lines, each ending with CR LF, followed by the empty line.
    QByteArray headerBlock() const;
    // The body as it travels after DATA: lines end with CR LF, a line starting with "." gets a
    // second one (the server takes it off again), and the last line is ended so that the
    // terminating "." stands on a line of its own.
    QByteArray smtpBody() const;
    // Headers and body as the local mail system reads them: lines end with LF, no dot-stuffing.
    QByteArray localMessage() const;

    static constexpr int MaxLineBytes = 998;
    BodyEncoding bodyEncoding() const { return m_encoding; }

private:
    QList<QByteArray> bodyLines() const;

    const OutgoingMail &m_mail;
    QDateTime m_now;
    QString m_hostName;
    QList<QByteArray> m_rawLines;
    BodyEncoding m_encoding = BodyEncoding::SevenBit;
};
