#pragma once

#include "MailDelivery.h"
#include "OutgoingMail.h"
#include "SmtpReplyReader.h"

#include <QSslSocket>

// One message over one SMTP connection, plain or TLS. The dialogue takes one step per complete
// server reply; a refusing reply (4xx, 5xx) is reported and the dialogue stays where it is, so
// that the mailer's time-out ends the session.
//
// Without TLS: greeting, HELO, [AUTH LOGIN, user, password], MAIL FROM, RCPT TO per recipient,
// DATA, message, QUIT. With STARTTLS: EHLO, STARTTLS, handshake, EHLO again, then the same from
// AUTH LOGIN on; with implicit TLS the handshake comes first and EHLO replaces HELO.
class SmtpSession : public MailDelivery
{
    Q_OBJECT
public:
    enum class State {
        Init,
        Authentication,
        HeloAuthDone,
        AuthIdDone,
        HeloDone,
        MailFromDone,
        RcptToDone,
        DataDone,
        Finished,
        // With TLS
        EhloSent,
        StartTlsSent,
        Handshake,
        // QUIT is out; the message was accepted
        Quitting,
    };

    // `headers` and `body` are the message as it goes after DATA (see MailComposer).
    SmtpSession(const OutgoingMail &mail, const QByteArray &headers, const QByteArray &body, QObject *parent = nullptr);

    void start() override;
    void abort() override;

    State state() const { return m_state; }
    // The dialogue state as the operator's diagnostics name it.
    static QString stateText(State state);

private:
    void onConnected();
    void onReadyRead();
    void onBytesWritten();
    void onSocketError(QAbstractSocket::SocketError error);
    void onSslErrors(const QList<QSslError> &errors);
    void onEncrypted();

    void step(const SmtpReply &reply);
    void afterHello(const SmtpReply &reply);
    void sendCommand(const QString &command);
    void sendMessage();
    void quit();
    void fail(const QString &message);
    QString helloArgument() const;

    OutgoingMail m_mail;
    QByteArray m_headers;
    QByteArray m_body;
    QSslSocket m_socket;
    SmtpReplyReader m_reader;
    State m_state = State::Init;
    int m_recipientPosition = 0;
    QString m_tlsProblems;
    bool m_over = false;
};
