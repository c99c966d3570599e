/*
 * Cleans the texts of a message so that none carries a line break into a header line or an SMTP
 * command, and turns comma-separated recipient text into a list.
 */
#include "OutgoingMail.h"

QString OutgoingMail::singleLine(const QString &text)
{
    // CR and LF are removed, not replaced by a blank, so "a\r\nb" becomes "ab"; other control
    // characters stay.
    QString line = text;
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    return line;
}

OutgoingMail OutgoingMail::singleLined() const
{
    OutgoingMail mail = *this;
    mail.server = singleLine(server).trimmed();
    mail.user = singleLine(user);
    mail.password = singleLine(password);
    mail.senderName = singleLine(senderName);
    mail.senderEmail = singleLine(senderEmail).trimmed();
    // Joining and re-splitting means an entry that holds commas becomes several addresses, and
    // blank entries vanish.
    mail.recipients = recipientList(recipients.join(QLatin1Char(',')));
    mail.subject = singleLine(subject);
    return mail;
}

QStringList OutgoingMail::recipientList(const QString &text)
{
    QStringList list;
    for (const QString &entry : text.split(QLatin1Char(','))) {
        const QString address = singleLine(entry).trimmed();
        if (!address.isEmpty())
            list.append(address);
    }
    return list;
}
