/*
 * TestCertificate runs openssl to make a self-signed EC key and certificate in its own temporary
 * folder. RealMailServer takes a free loopback port and starts the mail server script with the
 * system python3. It passes the port, its store folder, the TLS mode and any certificate, login,
 * token, mechanism list or seven-bit setting. It is ready only once the script's first line reads
 * "ready". Stored mail is read back from files named 1.eml, 1.rcpt, 1.json and so on, while the
 * methods take 0-based message numbers.
 */
#include "RealMailServer.h"

#include "LocalPort.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace {
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TestCertificate::TestCertificate()
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"), keyFile(),
                   QStringLiteral("-out"), certificateFile()});
    // Made only if openssl exits with status 0 within 30 s and the certificate file exists.
    m_made = openssl.waitForFinished(30000) && openssl.exitCode() == 0 && QFile::exists(certificateFile());
    if (!m_made)
        qWarning("openssl: %s", openssl.readAllStandardError().constData());
}

RealMailServer::RealMailServer(Tls tls, const TestCertificate *certificate, const QString &user,
                               const QString &password, const Options &options)
{
    m_port = unusedLocalPort();
    QStringList args{QStringLiteral(KORVO_MAIL_SERVER_SCRIPT), QStringLiteral("--port"), QString::number(m_port),
                     QStringLiteral("--dir"), m_store.path()};
    // Indexed by the Tls enumerators in declaration order: None, StartTls, Implicit.
    const char *modes[] = {"none", "starttls", "implicit"};
    args << QStringLiteral("--tls") << QLatin1String(modes[int(tls)]);
    if (certificate)
        args << QStringLiteral("--cert") << certificate->certificateFile() << QStringLiteral("--key")
             << certificate->keyFile();
    if (!user.isEmpty())
        args << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
    if (!options.token.isEmpty())
        args << QStringLiteral("--token") << options.token;
    if (!options.mechanisms.isEmpty())
        args << QStringLiteral("--mechanisms") << options.mechanisms.join(QLatin1Char(','));
    if (!options.eightBitMime)
        args << QStringLiteral("--seven-bit");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The system's Python, which has aiosmtpd; another one may come first on PATH.
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    // Waits up to 30 s for a first line or for the script to exit; an early exit leaves m_ready
    // false.
    QTRY_VERIFY_WITH_TIMEOUT(m_process.canReadLine() || m_process.state() == QProcess::NotRunning, 30000);
    m_ready = m_process.readLine().trimmed() == "ready";
}

RealMailServer::~RealMailServer()
{
    // Gives the script ten seconds after its input is closed before killing it.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished();
}

QList<QByteArray> RealMailServer::messages() const
{
    QList<QByteArray> all;
    // Counts up from 1.eml and stops at the first missing number, so message 0 is 1.eml.
    for (int n = 1; QFile::exists(m_store.filePath(QStringLiteral("%1.eml").arg(n))); ++n)
        all << contents(m_store.filePath(QStringLiteral("%1.eml").arg(n)));
    return all;
}

QStringList RealMailServer::recipients(int message) const
{
    // One envelope recipient per line with blank lines dropped; a missing file gives an empty
    // list.
    return QString::fromUtf8(contents(m_store.filePath(QStringLiteral("%1.rcpt").arg(message + 1))))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QJsonObject RealMailServer::decoded(int message) const
{
    // A missing or unparsable file gives an empty object.
    return QJsonDocument::fromJson(contents(m_store.filePath(QStringLiteral("%1.json").arg(message + 1)))).object();
}
