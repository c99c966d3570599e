#pragma once

#include "OutgoingMail.h"

#include <QByteArray>
#include <QDateTime>

// The bytes of one message: its header block and body, for the SMTP DATA phase or for the local
// mail system.
class MailComposer
{
public:
    // `now` dates the message; `hostName` goes into its Message-ID.
    MailComposer(const OutgoingMail &mail, const QDateTime &now, const QString &hostName);

    // The header lines, each ending with CR LF, followed by the empty line.
    QByteArray headerBlock() const;
    // The body as it travels after DATA: lines end with CR LF, a line starting with "." gets a
    // second one (the server takes it off again), and the last line is ended so that the
    // terminating "." stands on a line of its own.
    QByteArray smtpBody() const;
    // Headers and body as the local mail system reads them: lines end with LF, no dot-stuffing.
    QByteArray localMessage() const;

    // SMTP carries lines of at most 998 bytes: a body with a longer line (an HTML log's one-line
    // table) travels quoted-printable, every other body as the 8-bit text it is.
    static constexpr int MaxLineBytes = 998;
    bool quotedPrintable() const;

private:
    QList<QByteArray> bodyLines() const;
    QList<QByteArray> rawLines() const;

    const OutgoingMail &m_mail;
    QDateTime m_now;
    QString m_hostName;
};
