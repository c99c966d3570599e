/*
 * Serves the scripted SMTP server. Listener hands each accepted descriptor over as a QSslSocket,
 * and onConnection makes the newest one the client and resets the per-connection state.
 * onReadyRead cuts the buffered input into command lines or, after DATA, whole messages. answer
 * picks a reply, the script first and then the built-in defaults, and send writes that reply piece
 * by piece on timers. Only one client is served at a time: a new connection replaces m_client.
 */
#include "ScriptedSmtpServer.h"

#include <QTimer>

namespace {
// Piece i of a reply is written i × 60 ms after the command, so a three-piece reply goes out at 0,
// 60 and 120 ms.
constexpr int PieceGapMs = 60;
}

void ScriptedSmtpServer::Listener::incomingConnection(qintptr descriptor)
{
    // The socket is made a QSslSocket from the start so the same connection can later call
    // startServerEncryption. It belongs to the Listener until onConnection reparents it.
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    addPendingConnection(socket);
}

ScriptedSmtpServer::ScriptedSmtpServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedSmtpServer::onConnection);
}

void ScriptedSmtpServer::onConnection()
{
    // qobject_cast gives null once the pending queue is empty, which ends the loop.
    while (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection())) {
        ++connections;
        socket->setParent(this);
        // The buffer, DATA mode and AUTH step are reset so nothing left from an earlier connection
        // shapes the new one.
        m_client = socket;
        m_buffer.clear();
        m_inData = false;
        m_authStep = 0;
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedSmtpServer::onReadyRead);
        send(greeting);
    }
}

void ScriptedSmtpServer::send(const QByteArrayList &pieces)
{
    // The pieces go to the client that was current when send was called. The guarded pointer drops
    // them if that socket is gone by the time its timer fires.
    QPointer<QSslSocket> client = m_client;
    for (int i = 0; i < pieces.size(); ++i) {
        const QByteArray piece = pieces.at(i);
        QTimer::singleShot(i * PieceGapMs, this, [client, piece] {
            if (client) {
                client->write(piece);
                client->flush();
            }
        });
    }
}

void ScriptedSmtpServer::onReadyRead()
{
    // Input is appended because a line or a message may arrive over several reads. The loop then
    // handles every complete unit the buffer holds and leaves a partial one for the next read.
    m_buffer += m_client->readAll();
    for (;;) {
        if (m_inData) {
            // A message ends at CRLF "." CRLF. At the very start of the buffer a lone ".\r\n" ends
            // an empty message, with end 0.
            const qsizetype end = m_buffer.startsWith(".\r\n") ? 0 : m_buffer.indexOf("\r\n.\r\n");
            if (end < 0)
                return;
            // The cut keeps the message's last CRLF. "Hi\r\n.\r\n" gives end 2, cut 4, stores
            // "Hi\r\n" and removes 7 bytes; an empty message removes just the 3 bytes of ".\r\n".
            const qsizetype cut = end == 0 ? 0 : end + 2;
            messages.append(m_buffer.left(cut));
            m_buffer.remove(0, cut + 3);
            m_inData = false;
            send({"250 2.0.0 queued\r\n"});
            // Commands pipelined after the terminator are handled in the same pass.
            continue;
        }
        const qsizetype eol = m_buffer.indexOf("\r\n");
        if (eol < 0)
            return;
        const QByteArray line = m_buffer.left(eol);
        m_buffer.remove(0, eol + 2);
        commands.append(line);
        answer(line);
    }
}

// Turns to TLS right after the last piece of the reply went out (timers of equal time-out run
// in the order they were started), before the client's handshake can arrive and be read as text.
void ScriptedSmtpServer::startTls(int afterMs)
{
    // Drops any plain text still buffered, so nothing received before the switch is read as a
    // command afterwards.
    m_buffer.clear();
    QPointer<QSslSocket> client = m_client;
    // The file names are copied now, so the timer uses the values set at the time of the command.
    const QString certificate = certificateFile;
    const QString key = keyFile;
    QTimer::singleShot(afterMs, this, [client, certificate, key] {
        if (!client)
            return;
        client->setLocalCertificate(certificate);
        // The key file is read as a PEM elliptic-curve key.
        client->setPrivateKey(key, QSsl::Ec);
        // The server neither asks for nor checks a client certificate.
        client->setPeerVerifyMode(QSslSocket::VerifyNone);
        client->startServerEncryption();
    });
}

void ScriptedSmtpServer::answer(const QByteArray &line)
{
    // Uppercasing the first word lets lowercase commands match too.
    const QByteArray verb = line.split(' ').value(0).toUpper();
    // Without a certificate file, a STARTTLS that the script does not answer falls through to the
    // plain "250 OK".
    const bool turnsToTls = verb == "STARTTLS" && !certificateFile.isEmpty();
    if (script) {
        // A script reply comes before everything else, including the AUTH dialogue, and it leaves
        // m_authStep as it was.
        if (const auto pieces = script(line)) {
            send(*pieces);
            if (turnsToTls)
                startTls(int(pieces->size() - 1) * PieceGapMs);
            return;
        }
    }
    if (turnsToTls) {
        send({"220 2.0.0 Ready to start TLS\r\n"});
        startTls(0);
        return;
    }
    // Step 1 waits for the user line and step 2 for the password line. Either line is answered
    // whatever its first word is.
    if (m_authStep == 1) {
        m_authStep = 2;
        send({"334 UGFzc3dvcmQ6\r\n"});
    } else if (m_authStep == 2) {
        m_authStep = 0;
        send({"235 2.7.0 Authentication successful\r\n"});
    } else if (verb == "EHLO") {
        send({ehloReply});
    } else if (verb == "AUTH" && line.count(' ') >= 2) {
        send({"235 2.7.0 Authentication successful\r\n"}); // the credentials came with the command
    } else if (verb == "AUTH") {
        // A bare "AUTH LOGIN" has only one space and starts the two-step exchange.
        m_authStep = 1;
        send({"334 VXNlcm5hbWU6\r\n"});
    } else if (verb == "DATA") {
        m_inData = true;
        send({"354 End data with <CR><LF>.<CR><LF>\r\n"});
    } else if (verb == "QUIT") {
        send({"221 Bye\r\n"});
    } else {
        // MAIL, RCPT, RSET, NOOP and any other verb not handled above get a plain success reply.
        send({"250 OK\r\n"});
    }
}

QByteArray ScriptedSmtpServer::unstuffed(const QByteArray &wire)
{
    // Splitting on LF alone lets each line keep its CR. One leading dot is removed per line, so
    // "..x" becomes ".x".
    QByteArrayList lines = wire.split('\n');
    for (QByteArray &line : lines) {
        if (line.startsWith('.'))
            line.remove(0, 1);
    }
    return lines.join('\n');
}

QByteArrayList ScriptedSmtpServer::headerLines(const QByteArray &message)
{
    // The header is everything before the first blank line. If there is none, left(-1) yields the
    // whole message; trimming takes off each line's CR.
    QByteArrayList lines = message.left(message.indexOf("\r\n\r\n")).split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    return lines;
}

QByteArray ScriptedSmtpServer::body(const QByteArray &message)
{
    // The body starts after the blank line and is empty when there is none.
    const qsizetype end = message.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : message.mid(end + 4);
}
