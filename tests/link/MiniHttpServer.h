#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <functional>

// A small HTTP/1.1 server on the loopback interface for the web-server link's tests. It answers
// each request as the test's handler says (status, body, delay, or never) and records the
// request targets and the order in which requests arrived and answers left.
class MiniHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        bool never = false;
    };
    using Handler = std::function<Answer(const QString &target)>;

    MiniHttpServer();

    quint16 port() const { return m_server.serverPort(); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Request targets (path and query, as sent) in arrival order.
    const QStringList &targets() const { return m_targets; }
    // "request N" and "answer N" entries, N counting requests from 1.
    const QStringList &order() const { return m_order; }

private:
    void onNewConnection();
    void answer(QTcpSocket *peer, int number, const Answer &reply);

    QTcpServer m_server;
    Handler m_handler;
    QStringList m_targets;
    QStringList m_order;
};
