#include "SmtpSession.h"

#include <QFile>
#include <QSslConfiguration>
#include <QTimer>

namespace {

// How long QUIT is given before the connection is closed and the message reported as sent.
constexpr int QuitGraceMs = 500;

QString socketErrorText(int number, const QString &description)
{
    return QStringLiteral("Error: %1 %2 SMTPMailer").arg(number).arg(description);
}

} // namespace

SmtpSession::SmtpSession(const OutgoingMail &mail, const QByteArray &headers, const QByteArray &body, QObject *parent)
    : MailDelivery(parent), m_mail(mail), m_headers(headers), m_body(body)
{
    connect(&m_socket, &QSslSocket::connected, this, &SmtpSession::onConnected);
    connect(&m_socket, &QSslSocket::readyRead, this, &SmtpSession::onReadyRead);
    connect(&m_socket, &QSslSocket::bytesWritten, this, &SmtpSession::onBytesWritten);
    connect(&m_socket, &QSslSocket::errorOccurred, this, &SmtpSession::onSocketError);
    connect(&m_socket, &QSslSocket::sslErrors, this, &SmtpSession::onSslErrors);
    connect(&m_socket, &QSslSocket::encrypted, this, &SmtpSession::onEncrypted);
}

QString SmtpSession::stateText(State state)
{
    switch (state) {
    case State::Init:
        return QStringLiteral("Init");
    case State::Authentication:
        return QStringLiteral("Authentication");
    case State::HeloAuthDone:
        return QStringLiteral("HELO Auth Done");
    case State::AuthIdDone:
        return QStringLiteral("AuthID Done");
    case State::HeloDone:
        return QStringLiteral("HELO Done");
    case State::MailFromDone:
        return QStringLiteral("MAIL FROM Done");
    case State::RcptToDone:
        return QStringLiteral("RCPT TO Done");
    case State::DataDone:
        return QStringLiteral("DATA Done");
    case State::Finished:
        return QStringLiteral("Finished");
    case State::EhloSent:
        return QStringLiteral("EHLO Done");
    case State::StartTlsSent:
        return QStringLiteral("STARTTLS Done");
    case State::Handshake:
        return QStringLiteral("TLS Handshake");
    case State::Quitting:
        return QStringLiteral("QUIT Done");
    }
    return QString();
}

void SmtpSession::start()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_mail.security.caFile.isEmpty()) {
        const auto extra = QSslCertificate::fromPath(m_mail.security.caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            fail(QStringLiteral("Error: the certificate file %1 holds no PEM certificate").arg(m_mail.security.caFile));
            return;
        }
        tls.addCaCertificates(extra);
    }
    m_socket.setSslConfiguration(tls);
    m_socket.setPeerVerifyName(m_mail.server);
    if (m_mail.security.tls == MailSecurity::Tls::Implicit)
        m_socket.connectToHostEncrypted(m_mail.server, m_mail.port);
    else
        m_socket.connectToHost(m_mail.server, m_mail.port);
}

void SmtpSession::abort()
{
    m_over = true;
    m_socket.disconnect(this);
    m_socket.abort();
}

void SmtpSession::fail(const QString &message)
{
    if (m_over)
        return;
    m_over = true;
    m_socket.disconnect(this);
    m_socket.abort();
    emit feedback(message, -1);
    emit finished(false);
}

void SmtpSession::onConnected()
{
    m_state = State::Init;
    emit feedback(QStringLiteral("Connecting..."), 0);
    emit activity();
}

void SmtpSession::onEncrypted()
{
    emit activity();
    // After STARTTLS the server forgets what it knew; a new EHLO opens the encrypted session.
    if (m_state == State::Handshake) {
        sendCommand(QStringLiteral("EHLO ") + helloArgument());
        m_state = State::EhloSent;
    }
}

void SmtpSession::onReadyRead()
{
    const auto replies = m_reader.feed(m_socket.readAll());
    for (const SmtpReply &reply : replies) {
        if (m_over)
            return;
        emit activity();
        if (reply.isError())
            emit feedback(reply.text(), -1);
        else
            step(reply);
    }
}

void SmtpSession::onBytesWritten()
{
    emit activity();
    if (m_mail.id == QLatin1String("LogSend"))
        emit feedback(QStringLiteral("Bytes Remaining %1").arg(m_socket.bytesToWrite()), 0);
}

void SmtpSession::onSslErrors(const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &e : errors)
        texts << e.errorString();
    m_tlsProblems = texts.join(QStringLiteral("; "));
}

void SmtpSession::onSocketError(QAbstractSocket::SocketError error)
{
    // After QUIT the server closing its side is the normal end.
    if (m_state == State::Quitting)
        return;
    if (error == QAbstractSocket::SslHandshakeFailedError) {
        const QString why = m_tlsProblems.isEmpty() ? m_socket.errorString() : m_tlsProblems;
        fail(socketErrorText(int(error), QStringLiteral("TLS handshake with %1 failed: %2").arg(m_mail.server, why)));
        return;
    }
    fail(socketErrorText(int(error), m_socket.errorString()));
}

QString SmtpSession::helloArgument() const
{
    return m_socket.localAddress().toString();
}

void SmtpSession::sendCommand(const QString &command)
{
    // Every command is its own write; none holds a CR or LF of its own (see OutgoingMail).
    m_socket.write(OutgoingMail::singleLine(command).toUtf8() + "\r\n");
}

void SmtpSession::step(const SmtpReply &reply)
{
    const bool tls = m_mail.security.tls != MailSecurity::Tls::None;
    switch (m_state) {
    case State::Init:
        if (tls) {
            sendCommand(QStringLiteral("EHLO ") + helloArgument());
            m_state = State::EhloSent;
        } else {
            sendCommand(QStringLiteral("HELO ") + helloArgument());
            m_state = m_mail.authenticate ? State::Authentication : State::HeloDone;
        }
        return;
    case State::EhloSent:
        if (m_socket.isEncrypted()) {
            afterHello(reply);
        } else if (reply.offers("STARTTLS")) {
            sendCommand(QStringLiteral("STARTTLS"));
            m_state = State::StartTlsSent;
        } else if (m_mail.security.tls == MailSecurity::Tls::StartTlsRequired) {
            fail(QStringLiteral("Error: %1 does not offer STARTTLS, and TLS is required").arg(m_mail.server));
        } else {
            afterHello(reply);
        }
        return;
    case State::StartTlsSent:
        // Whatever came in the clear after the server's go-ahead is dropped: a man in the middle
        // could otherwise slip replies in front of the encrypted session.
        m_reader = SmtpReplyReader();
        m_state = State::Handshake;
        m_socket.startClientEncryption();
        return;
    case State::Handshake:
        return; // nothing is due from the server until the handshake is over
    case State::Authentication:
        sendCommand(QStringLiteral("AUTH LOGIN"));
        m_state = State::HeloAuthDone;
        return;
    case State::HeloAuthDone:
        sendCommand(m_mail.user);
        m_state = State::AuthIdDone;
        return;
    case State::AuthIdDone:
        sendCommand(m_mail.password);
        m_state = State::HeloDone;
        return;
    case State::HeloDone:
        emit feedback(QStringLiteral("Connected"), 0);
        m_recipientPosition = 0;
        sendCommand(QStringLiteral("MAIL FROM:<") + m_mail.senderEmail + QLatin1Char('>'));
        m_state = State::MailFromDone;
        return;
    case State::MailFromDone:
        sendCommand(QStringLiteral("RCPT TO: <") + m_mail.recipients.at(m_recipientPosition) + QLatin1Char('>'));
        ++m_recipientPosition;
        if (m_recipientPosition >= m_mail.recipients.size())
            m_state = State::RcptToDone;
        return;
    case State::RcptToDone:
        sendCommand(QStringLiteral("DATA"));
        m_state = State::DataDone;
        return;
    case State::DataDone:
        sendMessage();
        m_state = State::Finished;
        return;
    case State::Finished:
        quit();
        return;
    case State::Quitting:
        return;
    }
}

void SmtpSession::afterHello(const SmtpReply &reply)
{
    m_state = m_mail.authenticate ? State::Authentication : State::HeloDone;
    step(reply);
}

void SmtpSession::sendMessage()
{
    emit feedback(QStringLiteral("Sending..."), 0);
    m_socket.write(m_headers);
    m_socket.write(m_body);
    m_socket.write(".\r\n");
}

void SmtpSession::quit()
{
    sendCommand(QStringLiteral("QUIT"));
    m_state = State::Quitting;
    QTimer::singleShot(QuitGraceMs, this, [this] {
        if (m_over)
            return;
        m_over = true;
        emit feedback(QStringLiteral("Email(s) sent"), 0);
        m_socket.disconnect(this);
        m_socket.disconnectFromHost();
        emit finished(true);
    });
}
