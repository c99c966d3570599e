#pragma once

#include "OutgoingMail.h"

// A message for a test's server on this machine, from "Site One".
inline OutgoingMail testMail(quint16 port, const QString &recipients, const QString &subject, const QString &body,
                             OutgoingMail::Purpose purpose = OutgoingMail::Purpose::Alarm)
{
    OutgoingMail mail;
    mail.purpose = purpose;
    mail.server = QStringLiteral("127.0.0.1");
    mail.port = port;
    mail.senderName = QStringLiteral("Site One");
    mail.senderEmail = QStringLiteral("site@example.com");
    mail.recipients = OutgoingMail::recipientList(recipients);
    mail.subject = subject;
    mail.body = body;
    return mail;
}

// The login as a site stores it, "user:password" in Base64; empty for none.
inline OutgoingMail withLogin(OutgoingMail mail, const QString &stored)
{
    if (!stored.isEmpty()) {
        mail.authenticate = true;
        mail.user = stored.section(QLatin1Char(':'), 0, 0);
        mail.password = stored.section(QLatin1Char(':'), 1);
    }
    return mail;
}
