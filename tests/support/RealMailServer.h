#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A self-signed certificate for 127.0.0.1 and localhost, made with the openssl command in a
// folder of its own; the certificate is also the authority a client must trust.
class TestCertificate
{
public:
    TestCertificate();
    bool made() const { return m_made; }
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("key.pem")); }

private:
    QTemporaryDir m_dir;
    bool m_made = false;
};

// What a RealMailServer offers beyond the ordinary.
struct RealMailServerOptions
{
    QString token;            // offer XOAUTH2 and take this access token for the user
    QStringList mechanisms;   // the AUTH mechanisms offered; empty: all it has
    bool eightBitMime = true; // without it the server refuses 8-bit data
};

// The aiosmtpd server of mail_server.py on a free loopback port, storing what it accepts in a
// folder of its own; stopped with the fixture.
class RealMailServer
{
public:
    enum class Tls { None, StartTls, Implicit };

    using Options = RealMailServerOptions;

    // `user` and `password` in plain text: with them the server requires a login (over
    // STARTTLS only after the handshake).
    RealMailServer(Tls tls, const TestCertificate *certificate = nullptr, const QString &user = {},
                   const QString &password = {}, const Options &options = {});
    ~RealMailServer();

    bool ready() const { return m_ready; }
    quint16 port() const { return m_port; }
    // The messages stored so far, in the order they arrived, and their envelope recipients.
    QList<QByteArray> messages() const;
    QStringList recipients(int message) const;
    // The message as Python's mail reader decodes it: from_name, from_address, to_fields (how
    // many To fields), to, subject, transfer_encoding, body (LF line ends), defects, mail_options.
    QJsonObject decoded(int message) const;

private:
    QTemporaryDir m_store;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_ready = false;
};
