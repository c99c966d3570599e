/*
 * Drives one SMTP delivery as a state machine over a QSslSocket, one step per complete server
 * reply. start() sets up certificate checks and connects. From then on, each reply parsed by
 * m_reader goes through step(), which sends the next command and records in m_state what it now
 * waits for. The hello, STARTTLS, login and envelope stages are split into helpers, and each sets
 * the state it leaves behind. XOAUTH2 pauses the dialogue while an AccessTokenSource fetches a
 * token. Every ending goes through fail(), refused(), abort() or the QUIT timer, which all set
 * m_over, so finished is emitted at most once.
 */
#include "SmtpSession.h"

#include "AccessTokenSource.h"
#include "MailComposer.h"

#include <QSslConfiguration>
#include <QTimer>

namespace {

// How long QUIT is given before the connection is closed and the message reported as sent.
constexpr int QuitGraceMs = 500;

// Example: number 0 with description "Host unreachable" gives "Error: 0 Host unreachable
// SMTPMailer".
QString socketErrorText(int number, const QString &description)
{
    return QStringLiteral("Error: %1 %2 SMTPMailer").arg(number).arg(description);
}

// Best is a choice left to logIn, not a name sent on the wire, so it yields an empty name.
QByteArray mechanismName(MailLogin::Mechanism mechanism)
{
    switch (mechanism) {
    case MailLogin::Mechanism::Plain:
        return "PLAIN";
    case MailLogin::Mechanism::Login:
        return "LOGIN";
    case MailLogin::Mechanism::XOAuth2:
        return "XOAUTH2";
    case MailLogin::Mechanism::Best:
        break;
    }
    return {};
}

// User name and password are kept Base64-encoded in OutgoingMail; PLAIN and XOAUTH2 need the raw
// bytes to build their own encoded strings.
QByteArray decoded(const QString &base64)
{
    return QByteArray::fromBase64(base64.toLatin1());
}

} // namespace

// All socket signals are wired once here, and each ending path detaches them again with
// m_socket.disconnect(this).
SmtpSession::SmtpSession(const OutgoingMail &mail, const QDateTime &date, const QString &hostName, QObject *parent)
    : MailDelivery(parent), m_mail(mail), m_date(date), m_hostName(hostName)
{
    connect(&m_socket, &QSslSocket::connected, this, &SmtpSession::onConnected);
    connect(&m_socket, &QSslSocket::readyRead, this, &SmtpSession::onReadyRead);
    connect(&m_socket, &QSslSocket::bytesWritten, this, &SmtpSession::onBytesWritten);
    connect(&m_socket, &QSslSocket::errorOccurred, this, &SmtpSession::onSocketError);
    connect(&m_socket, &QSslSocket::sslErrors, this, &SmtpSession::onSslErrors);
    connect(&m_socket, &QSslSocket::encrypted, this, &SmtpSession::onEncrypted);
}

SmtpSession::~SmtpSession() = default;

// The empty result is reached only for a value outside the enum.
QString SmtpSession::stateText(State state)
{
    switch (state) {
    case State::Init:
        return QStringLiteral("Init");
    case State::EhloSent:
        return QStringLiteral("EHLO Done");
    case State::HeloSent:
        return QStringLiteral("HELO Done");
    case State::StartTlsSent:
        return QStringLiteral("STARTTLS Done");
    case State::Handshake:
        return QStringLiteral("TLS Handshake");
    case State::FetchingToken:
        return QStringLiteral("Fetching Token");
    case State::AuthSent:
        return QStringLiteral("AUTH Done");
    case State::AuthUserSent:
        return QStringLiteral("AuthID Done");
    case State::AuthPasswordSent:
        return QStringLiteral("Password Done");
    case State::MailFromSent:
        return QStringLiteral("MAIL FROM Done");
    case State::RcptToSent:
        return QStringLiteral("RCPT TO Done");
    case State::DataSent:
        return QStringLiteral("DATA Done");
    case State::MessageSent:
        return QStringLiteral("Finished");
    case State::Quitting:
        return QStringLiteral("QUIT Done");
    }
    return QString();
}

void SmtpSession::start()
{
    // Peer verification is forced even if the default configuration would relax it.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_mail.security.caFile.isEmpty()) {
        // An extra CA file adds to the default roots; it does not replace them.
        const auto extra = QSslCertificate::fromPath(m_mail.security.caFile, QSsl::Pem);
        // A named but unusable CA file is a settings problem, so it is reported as not worth
        // retrying and no connection is attempted.
        if (extra.isEmpty()) {
            fail(QStringLiteral("Error: the certificate file %1 holds no PEM certificate").arg(m_mail.security.caFile),
                 false);
            return;
        }
        tls.addCaCertificates(extra);
    }
    m_socket.setSslConfiguration(tls);
    // The certificate must match the configured server name, both for implicit TLS and for a later
    // STARTTLS.
    m_socket.setPeerVerifyName(m_mail.server);
    // With implicit TLS the greeting arrives only after the handshake; otherwise it comes in the
    // clear and STARTTLS may follow.
    if (m_mail.security.tls == MailSecurity::Tls::Implicit)
        m_socket.connectToHostEncrypted(m_mail.server, m_mail.port);
    else
        m_socket.connectToHost(m_mail.server, m_mail.port);
}

// Ends the session silently: unlike fail(), it emits neither feedback nor finished, and m_over
// makes pending replies and the QUIT timer do nothing.
void SmtpSession::abort()
{
    m_over = true;
    dropTokenSource();
    m_socket.disconnect(this);
    m_socket.abort();
}

void SmtpSession::dropTokenSource()
{
    // Later, not now: this may run inside the source's own answer.
    if (m_tokenSource) {
        // Disconnecting first keeps a late ready or failed signal from reaching this session.
        m_tokenSource->disconnect(this);
        m_tokenSource->deleteLater();
    }
}

void SmtpSession::fail(const QString &message, bool worthRetrying)
{
    // m_over is set first and the socket is detached before abort(), so nothing the abort triggers
    // reaches this session; feedback carries -1 as the failure mark.
    if (m_over)
        return;
    m_over = true;
    dropTokenSource();
    m_socket.disconnect(this);
    m_socket.abort();
    emit feedback(message, -1);
    emit finished(false, worthRetrying);
}

// The retry hint comes from the reply itself: a transient (4xx) refusal is worth another try, a
// permanent one is not.
void SmtpSession::refused(const SmtpReply &reply)
{
    if (m_over)
        return;
    m_over = true;
    dropTokenSource();
    m_socket.disconnect(this);
    // The server has spoken: a polite goodbye, and no waiting for anything more from it.
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        // QUIT is written without waiting for its answer; disconnectFromHost lets the pending
        // write drain before the socket closes.
        m_socket.write("QUIT\r\n");
        m_socket.disconnectFromHost();
    }
    emit feedback(reply.text(), -1);
    emit finished(false, reply.isTransient());
}

// Fires on TCP connect, which for implicit TLS is before the handshake; nothing is sent yet,
// because the server's greeting, handled by step() from Init, comes first.
void SmtpSession::onConnected()
{
    m_state = State::Init;
    emit feedback(QStringLiteral("Connecting..."), 0);
    emit activity();
}

void SmtpSession::onEncrypted()
{
    // With implicit TLS the state is still Init here, so the greeting, not this signal, starts the
    // dialogue.
    emit activity();
    // After STARTTLS the server forgets what it knew; a new EHLO opens the encrypted session.
    if (m_state == State::Handshake)
        sendHello("EHLO", State::EhloSent);
}

void SmtpSession::onReadyRead()
{
    // One read can hold several replies or only part of one; the reader keeps partial lines
    // between calls.
    const auto replies = m_reader.feed(m_socket.readAll());
    for (const SmtpReply &reply : replies) {
        // Checked for each reply, so the loop stops as soon as a step has ended the session.
        if (m_over)
            return;
        emit activity();
        step(reply);
    }
}

void SmtpSession::onBytesWritten()
{
    emit activity();
    // Reports the bytes still queued in the socket, e.g. 0 once the buffer has drained.
    if (m_mail.reportsProgress)
        emit feedback(QStringLiteral("Bytes Remaining %1").arg(m_socket.bytesToWrite()), 0);
}

// The errors are only remembered, not ignored, so the handshake still fails; onSocketError then
// quotes this text as the more precise reason.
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
    // A handshake failure is explained by the certificate errors from onSslErrors when there are
    // any, else by the socket's own text.
    if (error == QAbstractSocket::SslHandshakeFailedError) {
        const QString why = m_tlsProblems.isEmpty() ? m_socket.errorString() : m_tlsProblems;
        fail(socketErrorText(int(error), QStringLiteral("TLS handshake with %1 failed: %2").arg(m_mail.server, why)),
             true);
        return;
    }
    fail(socketErrorText(int(error), m_socket.errorString()), true);
}

QByteArray SmtpSession::helloArgument() const
{
    // The client names itself by its address, written as an address literal.
    const QHostAddress local = m_socket.localAddress();
    bool isV4 = false;
    const quint32 v4 = local.toIPv4Address(&isV4);
    if (isV4)
        return '[' + QHostAddress(v4).toString().toLatin1() + ']';
    return "[IPv6:" + local.toString().toLatin1() + ']';
}

// HELO yields no extension list, so neither AUTH nor STARTTLS could follow it; the fallback is
// barred when a login or mandatory STARTTLS is configured.
bool SmtpSession::mayFallBackToHelo() const
{
    return !m_mail.authenticate && m_mail.security.tls != MailSecurity::Tls::StartTlsRequired;
}

bool SmtpSession::eightBitPath() const
{
    // After HELO m_extensions is empty, so 8BITMIME is never assumed there.
    return m_extensions.offers("8BITMIME");
}

void SmtpSession::sendCommand(const QByteArray &command)
{
    // Every command is its own write; none holds a CR or LF of its own (see OutgoingMail).
    QByteArray line = command;
    // Stripping keeps any value, such as a recipient address, from ending the line early and
    // starting a second command.
    line.removeIf([](char c) { return c == '\r' || c == '\n'; });
    m_socket.write(line + "\r\n");
}

void SmtpSession::sendHello(const char *verb, State next)
{
    // The space is joined to the argument first, since a const char* plus a char would be pointer
    // arithmetic.
    sendCommand(verb + (' ' + helloArgument()));
    m_state = next;
}

void SmtpSession::step(const SmtpReply &reply)
{
    // Any error reply ends the session, except a permanent refusal of EHLO that may still fall
    // back to HELO.
    if (reply.isError()) {
        // A server of the old kind knows only HELO; that serves a message that needs nothing more.
        if (m_state == State::EhloSent && !reply.isTransient() && mayFallBackToHelo())
            sendHello("HELO", State::HeloSent);
        else
            refused(reply);
        return;
    }
    switch (m_state) {
    case State::Init:
        sendHello("EHLO", State::EhloSent);
        return;
    case State::EhloSent:
        afterHello(reply);
        return;
    case State::HeloSent:
        // A default reply is passed so m_extensions is cleared and no extension is assumed after
        // HELO.
        afterHello(SmtpReply());
        return;
    case State::StartTlsSent:
        // Whatever came in the clear after the server's go-ahead is dropped: a man in the middle
        // could otherwise slip replies in front of the encrypted session.
        m_reader = SmtpReplyReader();
        m_state = State::Handshake;
        m_socket.startClientEncryption();
        return;
    case State::Handshake:
    case State::FetchingToken:
        return; // nothing is due from the server meanwhile
    case State::AuthSent:
    case State::AuthUserSent:
    case State::AuthPasswordSent:
        afterAuthChallenge(reply);
        return;
    case State::MailFromSent:
        // Coming from MAIL FROM the index is reset, then the code falls through to send the first
        // RCPT TO. Example: two recipients give RCPT, RCPT, then DATA on the third positive reply.
        // With no recipients DATA follows MAIL FROM directly.
        m_recipientPosition = 0;
        [[fallthrough]];
    case State::RcptToSent:
        if (m_recipientPosition < m_mail.recipients.size()) {
            sendCommand("RCPT TO:<" + m_mail.recipients.at(m_recipientPosition++).toUtf8() + '>');
            m_state = State::RcptToSent;
        } else {
            sendCommand("DATA");
            m_state = State::DataSent;
        }
        return;
    // The positive answer to DATA invites the message; the reply to the closing dot then leads to
    // QUIT.
    case State::DataSent:
        sendMessage();
        m_state = State::MessageSent;
        return;
    case State::MessageSent:
        quit();
        return;
    case State::Quitting:
        return;
    }
}

// Runs after EHLO or HELO and again after the EHLO that follows STARTTLS; isEncrypted() then
// prevents a second STARTTLS.
void SmtpSession::afterHello(const SmtpReply &extensions)
{
    m_extensions = extensions;
    const MailSecurity::Tls tls = m_mail.security.tls;
    if (!m_socket.isEncrypted()
        && (tls == MailSecurity::Tls::StartTlsIfOffered || tls == MailSecurity::Tls::StartTlsRequired)) {
        if (extensions.offers("STARTTLS")) {
            sendCommand("STARTTLS");
            m_state = State::StartTlsSent;
            return;
        }
        // A missing STARTTLS when TLS is required is reported as worth retrying, unlike the login
        // setting mismatches in logIn.
        if (tls == MailSecurity::Tls::StartTlsRequired) {
            fail(QStringLiteral("Error: %1 does not offer STARTTLS, and TLS is required").arg(m_mail.server), true);
            return;
        }
    }
    if (m_mail.authenticate)
        logIn();
    else
        sendMailFrom();
}

void SmtpSession::logIn()
{
    const MailLogin &login = m_mail.security.login;
    // Each refusal comes before any secret leaves: the settings and this server do not fit.
    if (!m_extensions.offers("AUTH")) {
        fail(QStringLiteral("Error: %1 offers no login (AUTH), but the site's settings give credentials")
                 .arg(m_mail.server),
             false);
        return;
    }
    if (!m_socket.isEncrypted() && !login.withoutTls) {
        fail(QStringLiteral("Error: the password is not sent to %1 without TLS; the site's settings do not allow "
                            "a login without TLS")
                 .arg(m_mail.server),
             false);
        return;
    }
    const QByteArrayList offered = m_extensions.parameters("AUTH");
    const auto offers = [&](MailLogin::Mechanism m) { return offered.contains(mechanismName(m)); };
    MailLogin::Mechanism mechanism = login.mechanism;
    // Best prefers a token when a token source is configured and XOAUTH2 is offered, then PLAIN,
    // then LOGIN, the last two only with a password. Example: offered "PLAIN LOGIN" with a
    // password picks PLAIN. With no password and no token source, Best stays as it is and goes to
    // the check below under its empty name.
    if (mechanism == MailLogin::Mechanism::Best) {
        const bool password = !m_mail.password.isEmpty();
        if (login.hasTokenSource() && offers(MailLogin::Mechanism::XOAuth2))
            mechanism = MailLogin::Mechanism::XOAuth2;
        else if (password && offers(MailLogin::Mechanism::Plain))
            mechanism = MailLogin::Mechanism::Plain;
        else if (password && offers(MailLogin::Mechanism::Login))
            mechanism = MailLogin::Mechanism::Login;
    }
    // An explicitly configured mechanism is also checked against the offer; the message quotes the
    // server's list.
    if (!offers(mechanism)) {
        fail(QStringLiteral("Error: %1 offers no login this site can use (AUTH %2)")
                 .arg(m_mail.server, QString::fromLatin1(offered.join(' '))),
             false);
        return;
    }
    if (mechanism != MailLogin::Mechanism::XOAuth2) {
        sendAuthentication(mechanism);
        return;
    }
    // The token helper runs on its own; the dialogue goes on from its answer.
    m_state = State::FetchingToken;
    // The source is parented to this session and held in a QPointer, so the pointer clears once
    // dropTokenSource's deferred delete, or the session's own destruction, removes it.
    m_tokenSource = new AccessTokenSource(login, this);
    // helperRunning brackets the fetch. The source is dropped before the dialogue goes on, so its
    // deletion waits until it has finished emitting.
    connect(m_tokenSource, &AccessTokenSource::ready, this, [this](const QByteArray &token) {
        dropTokenSource();
        emit helperRunning(false);
        sendAuthentication(MailLogin::Mechanism::XOAuth2, token);
    });
    connect(m_tokenSource, &AccessTokenSource::failed, this, [this](const QString &why) {
        emit helperRunning(false);
        // fail() drops the source itself; a token failure counts as worth retrying.
        fail(why, true);
    });
    emit helperRunning(true);
    m_tokenSource->fetch();
}

void SmtpSession::sendAuthentication(MailLogin::Mechanism mechanism, const QByteArray &token)
{
    m_mechanism = mechanism;
    // The state is set before sending, so the first challenge or the final reply is routed to
    // afterAuthChallenge.
    m_state = State::AuthSent;
    switch (mechanism) {
    case MailLogin::Mechanism::Plain:
        // PLAIN sends an empty authorization identity, NUL, the user, NUL and the password, all
        // Base64-encoded in the one command.
        sendCommand("AUTH PLAIN " + ('\0' + decoded(m_mail.user) + '\0' + decoded(m_mail.password)).toBase64());
        return;
    case MailLogin::Mechanism::XOAuth2:
        // The XOAUTH2 fields are separated by the byte 0x01 and ended by two of them.
        sendCommand("AUTH XOAUTH2 " + ("user=" + decoded(m_mail.user) + "\1auth=Bearer " + token + "\1\1").toBase64());
        return;
    case MailLogin::Mechanism::Login:
    case MailLogin::Mechanism::Best:
        sendCommand("AUTH LOGIN");
        return;
    }
}

void SmtpSession::afterAuthChallenge(const SmtpReply &reply)
{
    // Any non-334 reply reaching here is positive, because step() routes error replies elsewhere.
    if (reply.code() != 334) {
        sendMailFrom(); // 235: logged in
        return;
    }
    // LOGIN answers two challenges in order, user first and then password; the state tells which
    // one is due.
    if (m_mechanism == MailLogin::Mechanism::Login && m_state == State::AuthSent) {
        sendCommand(m_mail.user.toLatin1()); // both stored Base64, as LOGIN wants them
        m_state = State::AuthUserSent;
    } else if (m_mechanism == MailLogin::Mechanism::Login && m_state == State::AuthUserSent) {
        sendCommand(m_mail.password.toLatin1());
        m_state = State::AuthPasswordSent;
    } else if (m_mechanism == MailLogin::Mechanism::XOAuth2) {
        sendCommand(""); // the challenge explains a refused token; the empty answer lets the server say no
    } else {
        sendCommand("*"); // a challenge no mechanism here expects: cancel, and the server says why
    }
}

void SmtpSession::sendMailFrom()
{
    emit feedback(QStringLiteral("Connected"), 0);
    // The composer is built here only to learn the body encoding. sendMessage builds another one
    // from the same inputs.
    const MailComposer composer(m_mail, m_date, m_hostName, eightBitPath());
    QByteArray command = "MAIL FROM:<" + m_mail.senderEmail.toUtf8() + '>';
    if (composer.bodyEncoding() == MailComposer::BodyEncoding::EightBit)
        command += " BODY=8BITMIME";
    sendCommand(command);
    m_state = State::MailFromSent;
}

// Written raw rather than through sendCommand, because the header and body hold line breaks that
// must stay. The lone dot line ends the DATA section.
void SmtpSession::sendMessage()
{
    const MailComposer composer(m_mail, m_date, m_hostName, eightBitPath());
    emit feedback(QStringLiteral("Sending..."), 0);
    m_socket.write(composer.headerBlock());
    m_socket.write(composer.smtpBody());
    m_socket.write(".\r\n");
}

void SmtpSession::quit()
{
    // Success is reported by the timer after QuitGraceMs, not on the server's answer. A positive
    // reply in Quitting changes nothing, and socket errors are ignored in that state.
    sendCommand("QUIT");
    m_state = State::Quitting;
    QTimer::singleShot(QuitGraceMs, this, [this] {
        // Skipped when the session already ended meanwhile, for example by abort() or an error
        // reply to QUIT.
        if (m_over)
            return;
        m_over = true;
        emit feedback(QStringLiteral("Email(s) sent"), 0);
        m_socket.disconnect(this);
        m_socket.disconnectFromHost();
        emit finished(true, false);
    });
}
