#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <functional>
#include <optional>

// An SMTP server on loopback whose replies the test writes: it records every command line and
// every message, answers like an ordinary server unless the script says otherwise (AUTH with
// its credentials on the line is taken at once, AUTH LOGIN asks for user and password), and can send
// a reply in pieces (each piece its own write, a moment apart) to show replies split over reads.
class ScriptedSmtpServer : public QObject
{
    Q_OBJECT
public:
    // The pieces of a reply to a command line, or nullopt for the ordinary reply.
    using Script = std::function<std::optional<QByteArrayList>(const QByteArray &line)>;

    ScriptedSmtpServer();

    quint16 port() const { return m_server.serverPort(); }

    QByteArrayList greeting{"220 scripted ESMTP ready\r\n"};
    QByteArray ehloReply = "250-scripted\r\n250 8BITMIME\r\n";
    Script script;
    // With a certificate and key (PEM files) the server takes STARTTLS: after its reply the
    // connection turns to TLS.
    QString certificateFile;
    QString keyFile;

    QByteArrayList commands; // every line outside DATA, without its CR LF
    QByteArrayList messages; // every message as it arrived after DATA, dot-stuffing and all
    int connections = 0;

    // A message's text with the dot-stuffing taken off, as a receiving server reads it.
    static QByteArray unstuffed(const QByteArray &wire);
    // The header lines and the body of a message.
    static QByteArrayList headerLines(const QByteArray &message);
    static QByteArray body(const QByteArray &message);

private:
    void onConnection();
    void onReadyRead();
    void answer(const QByteArray &line);
    void send(const QByteArrayList &pieces);

    // Accepts every connection as a socket that can turn to TLS.
    class Listener : public QTcpServer
    {
    protected:
        void incomingConnection(qintptr descriptor) override;
    };

    void startTls(int afterMs);

    Listener m_server;
    QPointer<QSslSocket> m_client;
    QByteArray m_buffer;
    bool m_inData = false;
    int m_authStep = 0;
};
