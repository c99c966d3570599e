/*
 * Accepts connections on the loopback address, buffers each one's bytes until a whole request is
 * parsed, asks WebPages for the answer and writes it as an HTTP/1.0 response before closing. Each
 * socket owns its idle timer, and the readyRead lambda holds that socket's HttpRequestBuffer, so
 * both last as long as the connection. Bad or oversized requests get 400 or 431 without reaching
 * the pages.
 */
#include "WebServer.h"

#include "HttpRequestBuffer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {

QByteArray reason(int status)
{
    // Any status not listed here, such as 503, gets the phrase Service Unavailable.
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    default:
        break;
    }
    return "Service Unavailable";
}

} // namespace

WebServer::WebServer(SimUnit &unit, int prepareMs, QObject *parent)
    : QObject(parent)
    , m_pages(unit, prepareMs)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &WebServer::accept);
}

bool WebServer::listen(quint16 port, QString *error)
{
    // Bound to LocalHost only, so no other machine can connect; `error` is written without a null
    // check, so callers must pass a valid pointer.
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("cannot listen on HTTP port %1: %2").arg(port).arg(m_server->errorString());
        return false;
    }
    return true;
}

quint16 WebServer::port() const
{
    return m_server->serverPort();
}

QByteArray WebServer::responseBytes(const WebPages::Response &response)
{
    // Content-Length is the body size, and Connection: close matches readFrom closing the socket
    // after one answer.
    return "HTTP/1.0 " + QByteArray::number(response.status) + ' ' + reason(response.status)
           + "\r\nContent-Type: " + response.contentType + "\r\nContent-Length: "
           + QByteArray::number(response.body.size()) + "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n"
           + response.body;
}

void WebServer::accept()
{
    // Loops because one newConnection signal may stand for several pending sockets.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The timer is a child of the socket, so it is deleted along with it; when it fires, it
        // aborts the socket.
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        idle->start(IdleMs);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A shared_ptr lets the copied lambda keep the buffer alive for as long as the connection
        // exists.
        auto buffer = std::make_shared<HttpRequestBuffer>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] { readFrom(socket, *buffer); });
    }
}

void WebServer::readFrom(QTcpSocket *socket, HttpRequestBuffer &buffer)
{
    HttpRequest request;
    // After the answer the rest is read and dropped: one request per connection.
    const std::optional<HttpRequest::Parse> outcome = buffer.add(socket->readAll(), &request);
    if (!outcome)
        return;
    WebPages::Response response;
    switch (*outcome) {
    // Wait for more readyRead signals; the idle timer limits how long.
    case HttpRequest::Parse::Incomplete:
        return;
    case HttpRequest::Parse::Bad:
        response = {400, "text/plain", "Malformed request"};
        break;
    case HttpRequest::Parse::TooLarge:
        response = {431, "text/plain", "Request too large"};
        break;
    case HttpRequest::Parse::Complete:
        response = m_pages.answer(request);
        break;
    }
    socket->write(responseBytes(response));
    // disconnectFromHost lets the written bytes drain before closing, and disconnected then
    // deletes the socket.
    socket->disconnectFromHost();
}
