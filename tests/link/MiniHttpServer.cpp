/*
 * Serves each loopback connection once: when a complete request head has arrived it logs the
 * target and a "request N" entry, asks the handler for an Answer, and after the answer's delay
 * writes the response and closes, logging "answer N". N counts requests across all connections in
 * arrival order. An answer marked never leaves the socket open with no response.
 */
#include "MiniHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

MiniHttpServer::MiniHttpServer()
{
    // No port is given, so the system picks a free one, and port() reports it.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, &MiniHttpServer::onNewConnection);
}

void MiniHttpServer::onNewConnection()
{
    while (QTcpSocket *peer = m_server.nextPendingConnection()) {
        peer->setParent(this);
        connect(peer, &QTcpSocket::readyRead, this, [this, peer] {
            // The "seen" property limits each connection to one request; later readyRead signals
            // on it are ignored.
            if (!peer->canReadLine() || peer->property("seen").toBool())
                return;
            // peek leaves the bytes buffered, so a head split across several reads is checked
            // whole on a later readyRead.
            const QByteArray head = peer->peek(peer->bytesAvailable());
            if (!head.contains("\r\n\r\n"))
                return;
            peer->setProperty("seen", true);
            const QList<QByteArray> requestLine = peer->readLine().trimmed().split(' ');
            peer->readAll();
            const QString target = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
            m_targets << target;
            const int number = int(m_targets.size());
            m_order << QStringLiteral("request %1").arg(number);
            // Without a handler the default Answer applies: status 200, empty body, no delay.
            const Answer reply = m_handler ? m_handler(target) : Answer{};
            if (reply.never)
                return;
            // The timer's context is the socket, so the answer is not sent if the socket is
            // destroyed first.
            QTimer::singleShot(reply.delayMs, peer, [this, peer, number, reply] { answer(peer, number, reply); });
        });
    }
}

void MiniHttpServer::answer(QTcpSocket *peer, int number, const Answer &reply)
{
    m_order << QStringLiteral("answer %1").arg(number);
    // Any status other than 200 gets the reason text Not Found.
    QByteArray message = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Not Found")
        + "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(reply.body.size())
        + "\r\nConnection: close\r\n\r\n" + reply.body;
    peer->write(message);
    peer->disconnectFromHost();
}
