#pragma once

#include "WebPages.h"

#include <QObject>

class HttpRequestBuffer;
class QTcpServer;
class QTcpSocket;

// The web module's HTTP side on the loopback address: one request per connection, answered
// and closed. Malformed, oversized or stalled requests get an error status or are dropped;
// nothing a client sends can stop the server.
class WebServer : public QObject
{
    Q_OBJECT
public:
    // A connection that has not sent a whole request head by then is closed.
    static constexpr int IdleMs = 10000;

    WebServer(SimUnit &unit, int prepareMs, QObject *parent = nullptr);

    // Port 0 picks a free port; port() tells which.
    bool listen(quint16 port, QString *error);
    quint16 port() const;

    WebPages &pages() { return m_pages; }

    // The bytes sent back for a status and body.
    static QByteArray responseBytes(const WebPages::Response &response);

private:
    void accept();
    void readFrom(QTcpSocket *socket, HttpRequestBuffer &buffer);

    WebPages m_pages;
    QTcpServer *m_server;
};
