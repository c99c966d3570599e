#pragma once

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

// The aiosmtpd server of mail_server.py on a free loopback port, storing what it accepts in a
// folder of its own; stopped with the fixture.
class RealMailServer
{
public:
    enum class Tls { None, StartTls, Implicit };

    // `user` and `password` in plain text: with them the server requires AUTH LOGIN.
    RealMailServer(Tls tls, const TestCertificate *certificate = nullptr, const QString &user = {},
                   const QString &password = {});
    ~RealMailServer();

    bool ready() const { return m_ready; }
    quint16 port() const { return m_port; }
    // The messages stored so far, in the order they arrived, and their envelope recipients.
    QList<QByteArray> messages() const;
    QStringList recipients(int message) const;

private:
    QTemporaryDir m_store;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_ready = false;
};
