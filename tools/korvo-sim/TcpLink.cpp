/*
 * Accepts loopback TCP connections and gives each its own UnitLine on the shared SimUnit. Socket
 * reads are wired into the line, and the line's transmit signal is wired back to the socket.
 */
#include "TcpLink.h"

#include <QTcpServer>
#include <QTcpSocket>

TcpLink::TcpLink(SimUnit &unit, const UnitLine::Settings &settings, QObject *parent)
    : QObject(parent)
    , m_unit(unit)
    , m_settings(settings)
    , m_server(new QTcpServer(this))
{
    m_settings.modem = false;  // the adapter connects straight to the unit's port
    connect(m_server, &QTcpServer::newConnection, this, &TcpLink::accept);
}

bool TcpLink::listen(quint16 port, QString *error)
{
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("cannot listen on TCP port %1: %2").arg(port).arg(m_server->errorString());
        return false;
    }
    return true;
}

quint16 TcpLink::port() const
{
    return m_server->serverPort();
}

void TcpLink::accept()
{
    // Drains every pending connection, since one newConnection signal may cover several.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The line is a child of the socket, so it goes when the socket is deleted after its
        // disconnect.
        auto *line = new UnitLine(m_unit, m_settings, socket);
        connect(socket, &QTcpSocket::readyRead, line, [socket, line] { line->receive(socket->readAll()); });
        connect(line, &UnitLine::transmit, socket, [socket](const QByteArray &bytes) { socket->write(bytes); });
        // The connection is queued, so the abort happens after the line has returned from handling
        // the frame rather than inside it.
        connect(line, &UnitLine::closeRequested, socket, &QTcpSocket::abort, Qt::QueuedConnection);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Three bytes, leaving out the array's terminating zero.
        socket->write(QByteArray(Greeting, 3));
    }
}
