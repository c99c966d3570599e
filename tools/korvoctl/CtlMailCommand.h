#pragma once

#include "CtlArguments.h"
#include "OutgoingMail.h"

#include <QTextStream>
#include <optional>

// korvoctl mail send: one message through the program's mailer, given as its callers give it,
// each Feedback printed as "feedback code=N text=...". Exit status 0 only when the server took
// the message, 1 when it did not, 2 for bad arguments. The password comes from the first line of
// a file, never from the command line, where every user of the machine could read it; an XOAUTH2
// access token from a file or a helper command, as a site's does. Neither goes over a connection
// without TLS unless --login-without-tls allows it.
class CtlMailCommand
{
public:
    CtlMailCommand(const CtlArguments &arguments, QTextStream &out, QTextStream &err);

    int run();

private:
    struct Request
    {
        QString server;
        quint16 port = 0;
        QString from;
        QString fromName;
        QString to;
        QString subject;
        QString bodyFile;
        QString authUser;
        QString authPasswordFile;
        MailSecurity security;
    };

    std::optional<Request> parse();
    int badArguments(const QString &why);
    int refuse(const QString &why);
    int send(const OutgoingMail &mail);

    const CtlArguments &m_args;
    QTextStream &m_out;
    QTextStream &m_err;
};
