#pragma once

#include "MailDelivery.h"
#include "OutgoingMail.h"
#include "SmtpReplyReader.h"

#include <QDateTime>
#include <QPointer>
#include <QSslSocket>

class AccessTokenSource;

// One message over one SMTP connection, plain or TLS. The dialogue takes one step per complete
// server reply. A refusing reply (4xx, 5xx) ends the session at once with the server's words;
// a 4xx one is worth another try later, a 5xx one is not.
//
// Greeting, EHLO (HELO only when the server refuses EHLO and the message needs no extension),
// [STARTTLS, handshake, EHLO again], [AUTH with a mechanism the server offers], MAIL FROM,
// RCPT TO per recipient, DATA, message, QUIT. With implicit TLS the handshake comes first.
class SmtpSession : public MailDelivery
{
    Q_OBJECT
public:
    // Named for the last thing sent: each waits for the server's answer to it.
    enum class State {
        Init,
        EhloSent,
        HeloSent,
        StartTlsSent,
        Handshake,
        FetchingToken,
        AuthSent,
        AuthUserSent,
        AuthPasswordSent,
        MailFromSent,
        RcptToSent,
        DataSent,
        MessageSent,
        Quitting,
    };

    // `date` dates the message and `hostName` goes into its Message-ID (see MailComposer).
    SmtpSession(const OutgoingMail &mail, const QDateTime &date, const QString &hostName, QObject *parent = nullptr);
    ~SmtpSession() override;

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
    void sendHello(const char *verb, State next);
    void afterHello(const SmtpReply &extensions);
    void logIn();
    void sendAuthentication(MailLogin::Mechanism mechanism, const QByteArray &token = {});
    void afterAuthChallenge(const SmtpReply &reply);
    void sendMailFrom();
    void sendMessage();
    void sendCommand(const QByteArray &command);
    void quit();
    void refused(const SmtpReply &reply);
    void fail(const QString &message, bool worthRetrying);
    void dropTokenSource();
    QByteArray helloArgument() const;
    bool mayFallBackToHelo() const;
    bool eightBitPath() const;

    OutgoingMail m_mail;
    QDateTime m_date;
    QString m_hostName;
    QSslSocket m_socket;
    SmtpReplyReader m_reader;
    SmtpReply m_extensions; // the last EHLO reply; empty after HELO
    State m_state = State::Init;
    MailLogin::Mechanism m_mechanism = MailLogin::Mechanism::Best;
    QPointer<AccessTokenSource> m_tokenSource;
    int m_recipientPosition = 0;
    QString m_tlsProblems;
    bool m_over = false;
};
