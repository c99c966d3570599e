#include "WebServer.h"

#include "HttpRequest.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reason(int status)
{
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

const char *const Buffer = "request";
const char *const Answered = "answered";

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
    return "HTTP/1.0 " + QByteArray::number(response.status) + ' ' + reason(response.status)
           + "\r\nContent-Type: " + response.contentType + "\r\nContent-Length: "
           + QByteArray::number(response.body.size()) + "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n"
           + response.body;
}

void WebServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        idle->start(IdleMs);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    }
}

void WebServer::readFrom(QTcpSocket *socket)
{
    if (socket->property(Answered).toBool()) {
        socket->readAll();  // one request per connection; the rest is ignored
        return;
    }
    const QByteArray received = socket->property(Buffer).toByteArray() + socket->readAll();
    HttpRequest request;
    WebPages::Response response;
    switch (HttpRequest::parse(received, &request)) {
    case HttpRequest::Parse::Incomplete:
        socket->setProperty(Buffer, received);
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
    socket->setProperty(Answered, true);
    socket->write(responseBytes(response));
    socket->disconnectFromHost();
}
