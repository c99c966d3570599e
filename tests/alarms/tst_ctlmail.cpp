/*
 * Runs the korvoctl tool's mail send command against a RealMailServer on loopback. It checks the
 * exit status, the feedback lines the tool prints to standard output, and what the server
 * received. Each row starts its own server with the TLS mode, login user, password and token it
 * needs, while the tool's options choose TLS, CA file, login mechanism and where the secret comes
 * from. Exit status 0 means sent, 1 a failed send and 2 a rejected command line. The temporary
 * directory holds the body and secret files for the whole test case.
 */
#include "CtlRun.h"
#include "LocalPort.h"
#include "RealMailServer.h"
#include "TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The feedback lines, in order, of a send that succeeds; send() compares them as prefixes of the
// output lines.
const QStringList Sent = {
    QStringLiteral("feedback code=0 text=Connecting..."), QStringLiteral("feedback code=0 text=Connected"),
    QStringLiteral("feedback code=0 text=Sending..."), QStringLiteral("feedback code=0 text=Email(s) sent")};

// Writes a fixture file; a file that cannot be opened fails the current test through QVERIFY.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// korvoctl mail send against a real server: what it prints and how it exits.
class CtlMailTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The certificate must exist before any row serves it or passes its file as the CA.
        QVERIFY(m_certificate.made());
        // The lone dot line must survive the trip; this is checked when the message arrives.
        put(m_files.filePath(QStringLiteral("body.txt")), "Level high\n.\nend\n");
        // The server accepts only the first line as the password, so the login rows succeed only
        // if the tool reads just that line.
        put(m_files.filePath(QStringLiteral("password")), "s3cret\nnot this line\n");
        // Holds a password the server rejects.
        put(m_files.filePath(QStringLiteral("wrong")), "guess\n");
        put(m_files.filePath(QStringLiteral("token")), "t0ken\n");
    }

    void send_data()
    {
        QTest::addColumn<RealMailServer::Tls>("serverTls");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines"); // the output starts with these
        const QString ca = m_certificate.certificateFile();
        const QString password = m_files.filePath(QStringLiteral("password"));
        // No options: a plain send without a login, to both recipients.
        QTest::newRow("plain") << RealMailServer::Tls::None << QStringList{} << 0 << Sent;
        QTest::newRow("STARTTLS, login")
            << RealMailServer::Tls::StartTls
            << QStringList{"--tls",    "starttls-required",    "--ca-file", ca, "--auth-user",
                           "operator", "--auth-password-file", password}
            << 0 << Sent;
        QTest::newRow("implicit TLS, login")
            << RealMailServer::Tls::Implicit
            << QStringList{"--tls", "implicit", "--ca-file", ca, "--auth-user", "operator", "--auth-password-file",
                           password}
            << 0 << Sent;
        // Without TLS, a login goes ahead only with --login-without-tls; the row further down that
        // leaves it out is refused.
        QTest::newRow("PLAIN without TLS, allowed")
            << RealMailServer::Tls::None
            << QStringList{"--login-without-tls",  "--auth-mech", "plain", "--auth-user", "operator",
                           "--auth-password-file", password}
            << 0 << Sent;
        // The permission flag may come after the other options.
        QTest::newRow("LOGIN without TLS, allowed")
            << RealMailServer::Tls::None
            << QStringList{"--auth-mech",          "login",  "--auth-user",        "operator",
                           "--auth-password-file", password, "--login-without-tls"}
            << 0 << Sent;
        // There is no password file here: the token is the output of the helper command, which
        // prints the token file.
        QTest::newRow("XOAUTH2, token from a helper")
            << RealMailServer::Tls::None
            << QStringList{"--login-without-tls", "--auth-user", "operator", "--oauth-token-command",
                           "/bin/cat \"" + m_files.filePath(QStringLiteral("token")) + "\""}
            << 0 << Sent;
        // The server's refusal ends the session at once: no time-out after it.
        QTest::newRow("wrong password") << RealMailServer::Tls::None
                                        << QStringList{"--login-without-tls", "--auth-user", "operator",
                                                       "--auth-password-file",
                                                       m_files.filePath(QStringLiteral("wrong"))}
                                        << 1
                                        << QStringList{
                                               "feedback code=0 text=Connecting...",
                                               "feedback code=-1 text=535 5.7.8 Authentication credentials invalid"};
        // The tool stops after the connect line with its own error, before any secret is sent.
        QTest::newRow("no TLS, login not allowed")
            << RealMailServer::Tls::None << QStringList{"--auth-user", "operator", "--auth-password-file", password}
            << 1
            << QStringList{"feedback code=0 text=Connecting...",
                           "feedback code=-1 text=Error: the password is not sent to 127.0.0.1 without TLS"};
        // No --ca-file is given, so the server's certificate cannot be verified. The handshake
        // detail after the colon varies, which is why the comparison is by prefix.
        QTest::newRow("untrusted certificate")
            << RealMailServer::Tls::Implicit << QStringList{"--tls", "implicit"} << 1
            << QStringList{"feedback code=0 text=Connecting...",
                           "feedback code=-1 text=Error: 13 TLS handshake with 127.0.0.1 failed: "};
    }

    void send()
    {
        QFETCH(RealMailServer::Tls, serverTls);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        // The server demands a login only when the row logs in.
        const bool login = options.contains(QStringLiteral("--auth-user"));
        // The server's token t0ken matches the token file, and its third setting turns 8BITMIME
        // on.
        RealMailServer server(serverTls, &m_certificate, login ? QStringLiteral("operator") : QString(),
                              QStringLiteral("s3cret"), {QStringLiteral("t0ken"), {}, true});
        QVERIFY(server.ready());

        // The server's port is passed as text, and the row's options are appended after the common
        // ones.
        const CtlRun run = runKorvoctl(
            QStringList{"mail", "send", "--server", "127.0.0.1", "--port", QString::number(server.port()), "--from",
                        "site@example.com", "--from-name", "Site One", "--to", "a@example.com,b@example.com",
                        "--subject", "Test", "--body-file", m_files.filePath(QStringLiteral("body.txt"))}
            + options);
        QCOMPARE(run.status, status);
        // Blank lines are dropped before counting.
        const QStringList out = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The output must have exactly as many lines as expected; on a mismatch the whole output
        // is shown.
        QVERIFY2(out.size() == lines.size(), qPrintable(run.out));
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(out.at(i).startsWith(lines.at(i)), qPrintable(out.at(i)));
        if (status == 0) {
            // Waits up to ten seconds, with the event loop running, for the server to hold the
            // message.
            QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, 10000);
            // Line ends arrive as CRLF, and the lone dot line arrives as it was in the file.
            QVERIFY(server.messages().first().endsWith("\r\n\r\nLevel high\r\n.\r\nend\r\n"));
            // Each address in the comma-separated --to becomes a separate envelope recipient.
            QCOMPARE(server.recipients(0), (QStringList{"a@example.com", "b@example.com"}));
        }
    }

    void nobodyListening()
    {
        // A port on which nothing listens; the refusal is reported as one exact line, with status
        // 1.
        const CtlRun run = runKorvoctl({"mail", "send", "--server", "127.0.0.1", "--port",
                                        QString::number(unusedLocalPort()), "--from", "site@example.com", "--to",
                                        "a@example.com", "--subject", "Test"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QStringLiteral("feedback code=-1 text=Error: 0 Connection refused SMTPMailer\n"));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // A complete, valid command line that each row alters.
        const QStringList whole{"mail",   "send",          "--server", "127.0.0.1",     "--port",    "2525",
                                "--from", "s@example.com", "--to",     "r@example.com", "--subject", "S"};
        // A password on the command line is refused; the check at the end also requires that its
        // value is not echoed to standard error.
        QTest::newRow("password on the line") << whole + QStringList{"--auth-user", "u", "--auth-password", "pw"};
        QTest::newRow("user without password file") << whole + QStringList{"--auth-user", "u"};
        // Keeps the first eight words, through --from and its value, so --to is dropped.
        QTest::newRow("no recipient") << whole.mid(0, 8) + QStringList{"--subject", "S"};
        // The anchored pattern changes only the element that is exactly 2525.
        QTest::newRow("port 0") << QStringList(whole).replaceInStrings(QRegularExpression("^2525$"), "0");
        QTest::newRow("unknown TLS mode") << whole + QStringList{"--tls", "ssl"};
        QTest::newRow("unknown mechanism") << whole + QStringList{"--auth-mech", "cram-md5"};
        QTest::newRow("token file and command")
            << whole + QStringList{"--auth-user", "u", "--oauth-token-file", "t", "--oauth-token-command", "c"};
        // A password file does not stand in for a token.
        QTest::newRow("xoauth2 without a token")
            << whole + QStringList{"--auth-user", "u", "--auth-password-file", "pw", "--auth-mech", "xoauth2"};
        QTest::newRow("token without a user") << whole + QStringList{"--oauth-token-file", "t"};
        QTest::newRow("not send") << QStringList{"mail", "receive"};
    }

    void badArguments()
    {
        QFETCH(QStringList, arguments);
        const CtlRun run = runKorvoctl(arguments);
        // Every rejected command line gives status 2 and nothing on standard output.
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        // The error text must not repeat the password value pw.
        QVERIFY(!run.err.contains(QLatin1String("pw")));
    }

private:
    // Made once for the test case; its file is the CA handed to the tool.
    TestCertificate m_certificate;
    // Holds the body and secret files; QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_files;
};

KORVO_TEST(CtlMailTest)
#include "tst_ctlmail.moc"
