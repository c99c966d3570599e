#pragma once

#include <QString>
#include <QStringList>

// How a message with credentials logs in to its server.
struct MailLogin
{
    enum class Mechanism {
        Best,    // XOAUTH2 when a token source is set and offered, else PLAIN, else LOGIN
        Plain,   // AUTH PLAIN
        Login,   // AUTH LOGIN
        XOAuth2, // AUTH XOAUTH2 with an access token in place of the password
    };

    Mechanism mechanism = Mechanism::Best;
    // Where an XOAUTH2 access token comes from: the first line of a file, or the first line a
    // program prints (the site's token helper, which may refresh the token first). A command
    // is run without a shell: its words split at blanks, double quotes keeping a word whole.
    QString tokenFile;
    QString tokenCommand;
    // A password (or token) goes over a connection without TLS only when the site allows it.
    bool withoutTls = false;

    bool hasTokenSource() const { return !tokenFile.isEmpty() || !tokenCommand.isEmpty(); }
};

// How one message reaches its server: the TLS mode, an extra certificate authority to trust
// beside the system's (a site's own mail server often carries a private one), and how it logs in.
struct MailSecurity
{
    enum class Tls {
        None,              // plain TCP, no STARTTLS even when offered
        StartTlsIfOffered, // STARTTLS when the server offers it
        StartTlsRequired,  // STARTTLS or no message at all
        Implicit,          // TLS from the first byte (port 465 style)
    };

    Tls tls = Tls::None;
    QString caFile; // PEM; empty: the system store alone
    MailLogin login;
};

// One message with everything needed to deliver it. Each message keeps the server, credentials
// and purpose of the call that queued it: a message of one site must never go out through
// another site's server with its password.
struct OutgoingMail
{
    // What the message is for; every Feedback and messageDone of it names this, so each caller
    // hears of its own messages.
    enum class Purpose {
        Alarm,   // an alarm list entry's e-mail
        Log,     // a site's data log
        Message, // a message of its own: a script's, a test message, korvoctl's
    };

    Purpose purpose = Purpose::Message;
    QString server;
    quint16 port = 0;
    bool authenticate = false;
    QString user;     // Base64, as the site stores it
    QString password; // Base64, as the site stores it; empty with an XOAUTH2 token source
    MailSecurity security;
    bool viaLocalMailSystem = false;
    // "Bytes Remaining" as Feedback while the message is written to the server (a long one, a log).
    bool reportsProgress = false;

    QString senderName;
    QString senderEmail;
    QStringList recipients;
    QString subject;
    QString body;
    QString contentSubtype = QStringLiteral("plain");

    // A text that goes into a header line or an SMTP command: CR and LF would start a header or a
    // command of the text's own making.
    static QString singleLine(const QString &text);
    // The comma-separated recipient text as single-line addresses, empty entries dropped.
    static QStringList recipientList(const QString &text);
    // Every text that goes into a header line or an SMTP command made one line, whoever filled
    // it in, the addresses and the server without the blanks around them.
    OutgoingMail singleLined() const;
};
