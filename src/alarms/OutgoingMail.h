#pragma once

#include <QString>
#include <QStringList>

// How one message reaches its server: the TLS mode and an extra certificate authority to trust
// beside the system's (a site's own mail server often carries a private one).
struct MailSecurity
{
    enum class Tls {
        None,              // plain TCP, the plain HELO dialogue
        StartTlsIfOffered, // EHLO, then STARTTLS when the server offers it
        StartTlsRequired,  // EHLO, then STARTTLS or no message at all
        Implicit,          // TLS from the first byte (port 465 style)
    };

    Tls tls = Tls::None;
    QString caFile; // PEM; empty: the system store alone
};

// One queued message with everything needed to deliver it. Each message keeps the server,
// credentials and ID of the call that queued it: a message of one site must never go out
// through another site's server with its password.
struct OutgoingMail
{
    QString id; // the caller's ID, carried by every Feedback of this message
    QString server;
    quint16 port = 0;
    bool authenticate = false;
    QString user;     // Base64, sent as it is
    QString password; // Base64, sent as it is
    MailSecurity security;
    bool viaLocalMailSystem = false;

    QString senderName;
    QString senderEmail;
    QStringList recipients;
    QString subject;
    QString body;
    QString contentSubtype = QStringLiteral("plain");

    // "Name" <address>, the name quoted so that any character of it stays part of the name.
    QString senderDisplay() const;

    // A text that goes into a header line or an SMTP command: CR and LF would start a header or a
    // command of the text's own making.
    static QString singleLine(const QString &text);
    // The comma-separated recipient text as single-line addresses, empty entries dropped.
    static QStringList recipientList(const QString &text);
};
