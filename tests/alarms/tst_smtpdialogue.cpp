/*
 * Drives SMTPMailer against a local ScriptedSmtpServer and checks the commands the server
 * received, the message it stored and the feedback the mailer logged. DoSendMessage returning true
 * only means the message was accepted; its outcome shows later in FeedbackLog's sent and failed
 * counts, so each test waits on those with a QTRY macro bounded by Patience. A server script
 * overrides single replies and leaves the rest to the server's defaults, which is how a test cuts,
 * delays, refuses or pads one answer. Messages queued together go one session at a time.
 */
#include "Clock.h"
#include "FeedbackLog.h"
#include "RealMailServer.h"
#include "SMTPMailer.h"
#include "ScriptedSmtpServer.h"
#include "TestMail.h"
#include "TestRegistry.h"

#include <QTest>

namespace {

// Milliseconds each QTRY wait allows; the mailer's own reply timeout must end well inside it for
// the timeout row to pass.
constexpr int Patience = 20000;
// The feedback of a successful send, in order; tests compare a message's whole feedback, or its
// tail, against it.
const QStringList SentFeedback = {QStringLiteral("Connecting..."), QStringLiteral("Connected"),
                                  QStringLiteral("Sending..."), QStringLiteral("Email(s) sent")};
// The mailer greets with the address literal of the local connection, so this is the first command
// of every session here.
const QByteArray Ehlo = "EHLO [127.0.0.1]";

// A scripted server has no TLS: a login there needs the site's leave.
MailSecurity loginWithoutTls(MailLogin::Mechanism mechanism = MailLogin::Mechanism::Best)
{
    // Other members keep their defaults; only the mechanism and the leave to log in without TLS
    // change.
    MailSecurity security;
    security.login.mechanism = mechanism;
    security.login.withoutTls = true;
    return security;
}

bool send(SMTPMailer &mailer, quint16 port, const QString &to, const QString &body = QStringLiteral("Hello"),
          const QString &auth = {}, OutgoingMail::Purpose purpose = OutgoingMail::Purpose::Alarm,
          const MailSecurity &security = {})
{
    // auth is the stored user and password texts joined by a colon, as in "dXNlcg==:c2VjcmV0"; an
    // empty auth gives a mail that sends no AUTH, as the row without authentication shows.
    OutgoingMail mail = withLogin(testMail(port, to, QStringLiteral("Alarm"), body, purpose), auth);
    mail.security = security;
    // true means the mailer took the message, not that it was delivered: loginImpossible gets true
    // here and a failure afterwards.
    return mailer.DoSendMessage(mail);
}

// Keeps matching lines in their order; used to count RCPT commands and to pick out headers.
QByteArrayList linesStartingWith(const QByteArrayList &lines, const QByteArray &prefix)
{
    QByteArrayList out;
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            out << line;
    }
    return out;
}

} // namespace

// The mailer's conversation with a server whose replies the test writes.
class SmtpDialogueTest : public QObject
{
    Q_OBJECT

private slots:
    // Columns: the server's EHLO reply, the stored credentials as user:password texts, and the
    // login commands expected between EHLO and MAIL FROM.
    void dialogue_data()
    {
        QTest::addColumn<QByteArray>("ehloReply");
        QTest::addColumn<QString>("authentication");
        QTest::addColumn<QByteArrayList>("login");
        // Credentials are empty, so no AUTH is sent although the server offers two mechanisms.
        QTest::newRow("without authentication")
            << QByteArray("250-scripted\r\n250 AUTH PLAIN LOGIN\r\n") << QString() << QByteArrayList();
        // The stored Base64 texts, decoded for PLAIN; LOGIN takes them as they are stored.
        QTest::newRow("AUTH PLAIN, the best offered")
            << QByteArray("250-scripted\r\n250 AUTH LOGIN PLAIN\r\n") << QStringLiteral("dXNlcg==:c2VjcmV0")
            << QByteArrayList{"AUTH PLAIN " + QByteArray("\0user\0secret", 12).toBase64()};
        // With only LOGIN offered, the user and password go one per line, as stored.
        QTest::newRow("AUTH LOGIN, the only one offered")
            << QByteArray("250-scripted\r\n250 AUTH LOGIN\r\n") << QStringLiteral("dXNlcg==:c2VjcmV0")
            << QByteArrayList{"AUTH LOGIN", "dXNlcg==", "c2VjcmV0"};
    }

    void dialogue()
    {
        QFETCH(QByteArray, ehloReply);
        QFETCH(QString, authentication);
        QFETCH(QByteArrayList, login);
        ScriptedSmtpServer server;
        server.ehloReply = ehloReply;
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        // One comma-separated text with two addresses; it must become two RCPT commands and a
        // single To header.
        QVERIFY(send(mailer, server.port(), QStringLiteral("first@example.com, second@example.com"),
                     QStringLiteral("Hello"), authentication, OutgoingMail::Purpose::Alarm, loginWithoutTls()));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent, 1, Patience);

        // Body lines are not listed among the commands; the stored message holds them.
        const QByteArrayList expected = QByteArrayList{Ehlo} + login
            + QByteArrayList{"MAIL FROM:<site@example.com>", "RCPT TO:<first@example.com>",
                             "RCPT TO:<second@example.com>", "DATA", "QUIT"};
        QCOMPARE(server.commands, expected);
        QCOMPARE(log.messages(OutgoingMail::Purpose::Alarm), SentFeedback);
        QCOMPARE(linesStartingWith(ScriptedSmtpServer::headerLines(server.messages.value(0)), "To:"),
                 QByteArrayList{"To: <first@example.com>, <second@example.com>"});
        // No feedback line may leak a secret. For the PLAIN row login.mid(1) is empty and mid(11)
        // strips "AUTH PLAIN ", leaving the Base64 payload; for the LOGIN row mid(1) gives the
        // user and password lines, and mid(11) of the ten-character "AUTH LOGIN" is empty, so
        // isEmpty skips it.
        for (const auto &entry : log.entries) {
            for (const QByteArray &secret : login.mid(1) + QByteArrayList{login.value(0).mid(11)})
                QVERIFY2(secret.isEmpty() || !entry.message.contains(QLatin1String(secret)), qPrintable(entry.message));
        }
    }

    // Settings and server that cannot log in end the message with a clear word before any secret
    // leaves, and another try would change nothing.
    void loginImpossible_data()
    {
        QTest::addColumn<QByteArray>("ehloReply");
        QTest::addColumn<MailSecurity>("security");
        QTest::addColumn<QString>("reported");
        QTest::newRow("no AUTH offered") << QByteArray("250-scripted\r\n250 8BITMIME\r\n") << loginWithoutTls()
                                         << "Error: 127.0.0.1 offers no login (AUTH), but the site's settings give "
                                            "credentials";
        // MailSecurity() leaves withoutTls false, and the scripted server has no TLS, so the login
        // has to be refused.
        QTest::newRow("no TLS, and the site does not allow that")
            << QByteArray("250-scripted\r\n250 AUTH PLAIN LOGIN\r\n") << MailSecurity()
            << "Error: the password is not sent to 127.0.0.1 without TLS; the site's settings do not allow a login "
               "without TLS";
        // CRAM-MD5 is offered but the mailer does not pick it; the report names what was offered.
        QTest::newRow("no mechanism this side knows")
            << QByteArray("250-scripted\r\n250 AUTH CRAM-MD5\r\n") << loginWithoutTls()
            << "Error: 127.0.0.1 offers no login this site can use (AUTH "
               "CRAM-MD5)";
        // A mechanism asked for by name is not swapped for another one the server offers.
        QTest::newRow("the mechanism asked for is not offered")
            << QByteArray("250-scripted\r\n250 AUTH PLAIN\r\n") << loginWithoutTls(MailLogin::Mechanism::Login)
            << "Error: 127.0.0.1 offers no login this site can use (AUTH PLAIN)";
    }

    void loginImpossible()
    {
        QFETCH(QByteArray, ehloReply);
        QFETCH(MailSecurity, security);
        QFETCH(QString, reported);
        ScriptedSmtpServer server;
        server.ehloReply = ehloReply;
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        // Credentials are given in every row, so each case needs a login that cannot happen.
        QVERIFY(send(mailer, server.port(), QStringLiteral("first@example.com"), QStringLiteral("Hello"),
                     QStringLiteral("dXNlcg==:c2VjcmV0"), OutgoingMail::Purpose::Alarm, security));
        QTRY_COMPARE_WITH_TIMEOUT(log.failed, 1, Patience);

        // No "Connected" follows "Connecting...": the error takes its place.
        QCOMPARE(log.messages(), (QStringList{QStringLiteral("Connecting..."), reported}));
        QCOMPARE(log.failedForGood, 1);
        // Only EHLO reached the server: no AUTH line, so no credential left this side.
        QCOMPARE(server.commands, QByteArrayList{Ehlo});
    }

    // A token that cannot be had ends the message before AUTH; the helper may do better later.
    void accessTokenUnavailable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reported");
        // The shell writes "expired" to stderr and exits with 3; the report carries both.
        QTest::newRow("helper fails") << QString() << QStringLiteral("/bin/sh -c \"echo expired >&2; exit 3\"")
                                      << QStringLiteral("Error: the access token command failed: exit 3 expired");
        // Its output, two words, is not accepted as a token.
        QTest::newRow("helper prints no token") << QString() << QStringLiteral("/bin/echo two words")
                                                << QStringLiteral("Error: the access token command gave no usable "
                                                                  "access token");
        QTest::newRow("helper missing") << QString() << QStringLiteral("/nonexistent/token-helper")
                                        << QStringLiteral("Error: the access token command could not be started: ");
        QTest::newRow("file missing") << QStringLiteral("/nonexistent/token") << QString()
                                      << QStringLiteral(
                                             "Error: the access token file /nonexistent/token cannot be read: ");
    }

    void accessTokenUnavailable()
    {
        QFETCH(QString, file);
        QFETCH(QString, command);
        QFETCH(QString, reported);
        ScriptedSmtpServer server;
        server.ehloReply = "250-scripted\r\n250 AUTH PLAIN XOAUTH2\r\n";
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);
        // XOAUTH2 is asked for and offered, so only the token source can stop the login.
        MailSecurity security = loginWithoutTls(MailLogin::Mechanism::XOAuth2);
        security.login.tokenFile = file;
        security.login.tokenCommand = command;

        QVERIFY(send(mailer, server.port(), QStringLiteral("first@example.com"), QStringLiteral("Hello"),
                     QStringLiteral("dXNlcg==:"), OutgoingMail::Purpose::Alarm, security));
        QTRY_COMPARE_WITH_TIMEOUT(log.failed, 1, Patience);

        QCOMPARE(log.messages().size(), 2);
        // Matched by prefix, because the last two rows end with error text from the system.
        QVERIFY2(log.messages().last().startsWith(reported), qPrintable(log.messages().last()));
        // Unlike a login the settings and server rule out, a token that cannot be had counts as
        // worth retrying.
        QCOMPARE(log.failedForGood, 0);
        QCOMPARE(server.commands, QByteArrayList{Ehlo});
    }

    // A server of the old kind refuses EHLO: HELO serves a message that needs no extension; one
    // that must log in ends with the server's words.
    void oldServerRefusesEhlo()
    {
        ScriptedSmtpServer server;
        // Only EHLO is refused; every other command gets the server's default reply.
        server.script = [](const QByteArray &line) -> std::optional<QByteArrayList> {
            if (line.startsWith("EHLO"))
                return QByteArrayList{"500 5.5.1 Command unrecognized\r\n"};
            return std::nullopt;
        };
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        // No credentials, so HELO can carry this message.
        QVERIFY(send(mailer, server.port(), QStringLiteral("first@example.com"), QStringLiteral("Grüße")));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent, 1, Patience);
        QCOMPARE(server.commands,
                 (QByteArrayList{Ehlo, "HELO [127.0.0.1]", "MAIL FROM:<site@example.com>",
                                 "RCPT TO:<first@example.com>", "DATA", "QUIT"}));
        // Without 8BITMIME the text outside ASCII travels quoted-printable.
        QVERIFY(ScriptedSmtpServer::headerLines(server.messages.value(0))
                    .contains("Content-Transfer-Encoding: quoted-printable"));
        // The UTF-8 bytes of the two non-ASCII letters become =XX escapes, and the body gains a
        // closing CRLF.
        QCOMPARE(ScriptedSmtpServer::body(server.messages.value(0)), QByteArray("Gr=C3=BC=C3=9Fe\r\n"));

        // Cleared so that value(0) below is the second session's first command.
        server.commands.clear();
        QVERIFY(send(mailer, server.port(), QStringLiteral("first@example.com"), QStringLiteral("Hello"),
                     QStringLiteral("dXNlcg==:c2VjcmV0"), OutgoingMail::Purpose::Alarm, loginWithoutTls()));
        // log.failed counts from zero here; the first send added only to log.sent.
        QTRY_COMPARE_WITH_TIMEOUT(log.failed, 1, Patience);
        QCOMPARE(log.messages().last(), QStringLiteral("500 5.5.1 Command unrecognized"));
        QCOMPARE(server.commands.value(0), Ehlo);
        // No HELO fallback when a login is needed, since HELO offers no extensions such as AUTH.
        QVERIFY(!server.commands.contains("HELO [127.0.0.1]"));
    }

    // One step per whole reply: a reply cut over two reads, or of several lines, is one answer.
    void repliesSplitOrMultiline()
    {
        ScriptedSmtpServer server;
        // The greeting arrives in two writes cut mid-word, with the closing 220 line in the
        // second.
        server.greeting = {"220-mail.example.com wel", "come\r\n220 ready\r\n"};
        server.script = [](const QByteArray &line) -> std::optional<QByteArrayList> {
            if (line.startsWith("EHLO"))
                return QByteArrayList{"250-mail.example.com\r\n", "250-SIZE 1000000\r\n250 HELP\r\n"};
            if (line.startsWith("MAIL"))
                return QByteArrayList{"25", "0 OK\r\n"};
            return std::nullopt;
        };
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        QVERIFY(send(mailer, server.port(), QStringLiteral("first@example.com")));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent, 1, Patience);
        // Each command appears once and in order, so no partial reply was taken as a whole answer.
        QCOMPARE(server.commands,
                 (QByteArrayList{Ehlo, "MAIL FROM:<site@example.com>", "RCPT TO:<first@example.com>", "DATA", "QUIT"}));
    }

    void sessionEndsThenNextMessageGoes_data()
    {
        // Columns: the command the server answers specially, its reply chunks, the one error
        // expected in the feedback, and whether the failure counts as worth retrying.
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArrayList>("reply");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("worthRetrying");
        // A refusal ends the session at once with the server's words; only a 4xx one may pass later.
        const QByteArray refusal = "550 5.1.1 <nobody@example.com>: Recipient address rejected";
        QTest::newRow("recipient refused for good")
            << QByteArray("RCPT TO:<nobody@example.com>") << QByteArrayList{refusal + "\r\n"}
            << QString::fromLatin1(refusal) << false;
        // The reported text keeps the inner CRLF of the two-line reply and drops only the last
        // one.
        QTest::newRow("sender refused for now, in a reply of two lines")
            << QByteArray("MAIL FROM:<site@example.com>")
            << QByteArrayList{"451-4.7.1 Greylisted,\r\n", "451 4.7.1 try again later\r\n"}
            << QStringLiteral("451-4.7.1 Greylisted,\r\n451 4.7.1 try again later") << true;
        // A server that takes a command and never answers must not hold up every later message.
        QTest::newRow("no answer to MAIL FROM")
            << QByteArray("MAIL FROM:<site@example.com>") << QByteArrayList{} << QStringLiteral("Timeout") << true;
    }

    void sessionEndsThenNextMessageGoes()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArrayList, reply);
        QFETCH(QString, reported);
        QFETCH(bool, worthRetrying);
        ScriptedSmtpServer server;
        bool first = true;
        // Answers the chosen command specially only the first time; the second session gets
        // default replies throughout.
        server.script = [&](const QByteArray &line) -> std::optional<QByteArrayList> {
            if (line != command || !first)
                return std::nullopt;
            first = false;
            return reply;
        };
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        // Both messages are queued at once; the second must wait for the first session to end.
        QVERIFY(send(mailer, server.port(), QStringLiteral("nobody@example.com"), QStringLiteral("first")));
        QVERIFY(send(mailer, server.port(), QStringLiteral("nobody@example.com"), QStringLiteral("second")));
        // Waits until the chosen command has arrived at the server.
        QTRY_VERIFY_WITH_TIMEOUT(!first, Patience);
        // With no reply the mailer still waits after sending MAIL FROM, the state its timeout has
        // to end.
        if (reply.isEmpty())
            QCOMPARE(mailer.dialogueState(), QStringLiteral("MAIL FROM Done"));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent, 1, Patience);

        QCOMPARE(log.failed, 1);
        QCOMPARE(log.failedForGood, worthRetrying ? 0 : 1);
        // The second message opens its own connection.
        QCOMPARE(server.connections, 2);
        QStringList errors;
        for (const auto &entry : log.entries) {
            // Code -1 marks error entries; exactly one is expected, holding the server's words or
            // Timeout.
            if (entry.code == -1)
                errors << entry.message;
        }
        QCOMPARE(errors, QStringList{reported});
        const QStringList all = log.messages();
        // After the error comes the second message's full feedback and nothing else.
        QCOMPARE(all.mid(all.indexOf(reported) + 1), SentFeedback);
        QCOMPARE(ScriptedSmtpServer::body(server.messages.last()), QByteArray("second\r\n"));
    }

    // The body arrives as given: lines of dots survive the end-of-data rule, and every line, the
    // last included, is whole.
    void bodyArrivesIntact()
    {
        ScriptedSmtpServer server;
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);
        // A lone dot, a line starting with one dot and one starting with two test dot-stuffing;
        // the last line has no line break.
        const QString body = QStringLiteral("First line\r\n.\r\n.x\r\n..two\r\nGrüße, 5 °C\r\nlast");

        QVERIFY(send(mailer, server.port(), QStringLiteral("first@example.com"), body));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent, 1, Patience);

        // unstuffed undoes the dot doubling of the DATA section before the comparison.
        const QByteArray arrived = ScriptedSmtpServer::unstuffed(ScriptedSmtpServer::body(server.messages.value(0)));
        // The mailer adds the missing CRLF after "last".
        QCOMPARE(QString::fromUtf8(arrived), body + QStringLiteral("\r\n"));
    }

    // Line breaks in what becomes a header or a command would let a caller's text add its own.
    void lineBreaksCannotAddHeadersOrCommands()
    {
        ScriptedSmtpServer server;
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        // The recipients are handed over as a list, past the comma text's own clean-up.
        OutgoingMail mail = testMail(server.port(), {}, QStringLiteral("Alarm\r\nBcc: c@evil.example"),
                                     QStringLiteral("Hi"), OutgoingMail::Purpose::Message);
        // A break in the sender name must not yield a Bcc header either.
        mail.senderName = QStringLiteral("Site\r\nBcc: a@evil.example");
        mail.recipients = {QStringLiteral("first@example.com>\r\nRCPT TO: <b@evil.example")};
        QVERIFY(mailer.DoSendMessage(mail));
        // Sending or failing both end the wait; the checks read what reached the server.
        QTRY_COMPARE_WITH_TIMEOUT(log.sent + log.failed, 1, Patience);

        // One RCPT: the injected second command did not become its own line.
        QCOMPARE(linesStartingWith(server.commands, "RCPT").size(), 1);
        const QByteArrayList headers = ScriptedSmtpServer::headerLines(server.messages.value(0));
        QVERIFY(linesStartingWith(headers, "Bcc").isEmpty());
        QCOMPARE(linesStartingWith(headers, "Subject:"), QByteArrayList{"Subject: AlarmBcc: c@evil.example"});
    }

    // Each message goes through the server and with the credentials of the call that queued it,
    // and its feedback carries that call's purpose.
    void eachMessageKeepsItsServerAndCredentials()
    {
        ScriptedSmtpServer siteA;
        ScriptedSmtpServer siteB;
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        siteA.ehloReply = "250-scripted\r\n250 AUTH LOGIN\r\n";
        // Site A offers only LOGIN and gets its own credential texts.
        QVERIFY(send(mailer, siteA.port(), QStringLiteral("a@example.com"), QStringLiteral("from A"),
                     QStringLiteral("dXNlckE=:cGFzc0E="), OutgoingMail::Purpose::Alarm, loginWithoutTls()));
        // Waits for A's session to start so that B is queued while it runs.
        QTRY_VERIFY_WITH_TIMEOUT(log.messages(OutgoingMail::Purpose::Alarm).contains(QStringLiteral("Connecting...")),
                                 Patience);
        // Queued while A's session runs: accepted, with a word that it has to wait.
        QVERIFY(send(mailer, siteB.port(), QStringLiteral("b@example.com"), QStringLiteral("from B"), {},
                     OutgoingMail::Purpose::Message));
        // The busy notice is logged with code 6, under B's purpose.
        QVERIFY(log.contains(QStringLiteral("Email client is busy"), 6));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent, 2, Patience);

        // LOGIN sends the stored texts as they are, so A's user and password appear among A's
        // commands.
        QVERIFY(siteA.commands.contains("dXNlckE="));
        QVERIFY(siteA.commands.contains("cGFzc0E="));
        // B was queued without credentials and gets no login from A's session.
        QVERIFY(!siteB.commands.contains("AUTH LOGIN"));
        QCOMPARE(ScriptedSmtpServer::body(siteA.messages.value(0)), QByteArray("from A\r\n"));
        QCOMPARE(ScriptedSmtpServer::body(siteB.messages.value(0)), QByteArray("from B\r\n"));
        QCOMPARE(log.messages(OutgoingMail::Purpose::Alarm), SentFeedback);
        // B's feedback begins with the busy notice, then the usual success sequence.
        QCOMPARE(log.messages(OutgoingMail::Purpose::Message),
                 QStringList{QStringLiteral("Email client is busy")} + SentFeedback);
    }

    void sendProgress_data()
    {
        QTest::addColumn<bool>("reported");
        QTest::newRow("asked for, as a log's delivery does") << true;
        QTest::newRow("not asked for") << false;
    }

    void sendProgress()
    {
        QFETCH(bool, reported);
        ScriptedSmtpServer server;
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        // A 100000-character body gives the mailer bytes to count down.
        OutgoingMail mail = testMail(server.port(), QStringLiteral("first@example.com"), QStringLiteral("Alarm"),
                                     QStringLiteral("x").repeated(100000));
        mail.reportsProgress = reported;
        QVERIFY(mailer.DoSendMessage(mail));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent, 1, Patience);
        const QStringList progress = log.messages().filter(
            QRegularExpression(QStringLiteral("^Bytes Remaining \\d+$")));
        // Progress lines appear exactly when reportsProgress is set.
        QCOMPARE(!progress.isEmpty(), reported);
        if (reported)
            QCOMPARE(progress.last(), QStringLiteral("Bytes Remaining 0"));
    }

    // Bytes that came in the clear after the server's go-ahead could be a man in the middle's:
    // none of them may count as part of the encrypted session's replies.
    void startTlsDropsWhatCameInTheClear()
    {
        TestCertificate certificate;
        QVERIFY(certificate.made());
        ScriptedSmtpServer server;
        server.certificateFile = certificate.certificateFile();
        server.keyFile = certificate.keyFile();
        server.ehloReply = "250-scripted\r\n250 STARTTLS\r\n";
        server.script = [](const QByteArray &line) -> std::optional<QByteArrayList> {
            if (line == "STARTTLS")
                return QByteArrayList{"220 2.0.0 Ready to start TLS\r\n5"};
            return std::nullopt;
        };
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        QVERIFY(send(mailer, server.port(), QStringLiteral("first@example.com"), QStringLiteral("Hello"), {},
                     OutgoingMail::Purpose::Alarm,
                     {MailSecurity::Tls::StartTlsRequired, certificate.certificateFile(), {}}));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent + log.failed, 1, Patience);

        // Joined so that a failure prints the whole feedback on one line.
        QCOMPARE(log.messages().join(" | "), SentFeedback.join(" | "));
        QCOMPARE(server.commands,
                 (QByteArrayList{Ehlo, "STARTTLS", Ehlo, "MAIL FROM:<site@example.com>", "RCPT TO:<first@example.com>",
                                 "DATA", "QUIT"}));
    }

    // STARTTLS that is required but not offered ends that message with a clear word; the next
    // message goes on.
    void requiredStartTlsNotOffered()
    {
        ScriptedSmtpServer server;
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        // STARTTLS is required against a server whose default EHLO reply does not offer it.
        QVERIFY(send(mailer, server.port(), QStringLiteral("first@example.com"), QStringLiteral("secret"), {},
                     OutgoingMail::Purpose::Alarm, {MailSecurity::Tls::StartTlsRequired, {}, {}}));
        QVERIFY(send(mailer, server.port(), QStringLiteral("first@example.com"), QStringLiteral("plain"), {},
                     OutgoingMail::Purpose::Alarm, {MailSecurity::Tls::StartTlsIfOffered, {}, {}}));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent, 1, Patience);

        QCOMPARE(log.failed, 1);
        // The error entry, code -1, names the host.
        QVERIFY(log.contains(QStringLiteral("Error: 127.0.0.1 does not offer STARTTLS, and TLS is required"), -1));
        // The body "secret" never reached the server; only "plain" did.
        QCOMPARE(server.messages.size(), 1);
        QCOMPARE(ScriptedSmtpServer::body(server.messages.value(0)), QByteArray("plain\r\n"));
        // One EHLO per session, and no HELO fallback in either.
        QCOMPARE(server.commands.count(Ehlo), 2);
        QVERIFY(!server.commands.contains("HELO [127.0.0.1]"));
    }

private:
    // One real clock shared by every mailer in this class, so the timeout row waits in real time.
    SystemClock m_clock;
};

// Registers the class with the test runner; the moc include follows because a Q_OBJECT class is
// declared in this .cpp.
KORVO_TEST(SmtpDialogueTest)
#include "tst_smtpdialogue.moc"
