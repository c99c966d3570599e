/*
 * Exercises SMTPMailer::DoSendMessage without a network, in two parts. The first covers calls it
 * turns down at once, each with one feedback entry carrying a numeric code and a text. The second
 * covers mail handed to the local mail program. A FeedbackLog attached to the mailer records every
 * feedback entry; rejected calls return false and queue nothing, while accepted ones return true
 * and report their outcome later. The local program is replaced by a shell script that records its
 * arguments and standard input, then exits as the row says.
 */
#include "Clock.h"
#include "FeedbackLog.h"
#include "SMTPMailer.h"
#include "TestMail.h"
#include "TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Milliseconds to wait for the queued hand-over to report back.
constexpr int Patience = 20000;

void writeScript(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    // Owner-only read, write and execute, so the script can be run as the mail program.
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // An empty array if the file was never written.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// What the mailer accepts, and the hand-over to the local mail system.
class MailerCallsTest : public QObject
{
    Q_OBJECT

private slots:
    void rejectedCalls_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("authentication");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank server") << "" << 25 << "s@example.com"
                                      << "r@example.com"
                                      << "" << 1 << "SMTP server is blank";
        QTest::newRow("port 0") << "mail.example.com" << 0 << "s@example.com"
                                << "r@example.com"
                                << "" << 2 << "Invalid port";
        // A sender of only a space counts as blank.
        QTest::newRow("blank sender") << "mail.example.com" << 25 << " "
                                      << "r@example.com"
                                      << "" << 3 << "Sender's email is blank";
        // Splitting on commas leaves only blanks, which count as no recipient.
        QTest::newRow("no recipient") << "mail.example.com" << 25 << "s@example.com"
                                      << " , ,"
                                      << "" << 5 << "Receiver list is empty";
        // Credentials are two parts joined by a colon. An empty part after the colon counts as
        // missing, and so does a lone colon in the next row; both give code 4.
        QTest::newRow("blank password") << "mail.example.com" << 25 << "s@example.com"
                                        << "r@example.com"
                                        << "dXNlcg==:" << 4 << "Authentication credentials missing";
        QTest::newRow("blank user") << "mail.example.com" << 25 << "s@example.com"
                                    << "r@example.com"
                                    << ":" << 4 << "Authentication credentials missing";
    }

    void rejectedCalls()
    {
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(QString, sender);
        QFETCH(QString, recipients);
        QFETCH(QString, authentication);
        QFETCH(int, code);
        QFETCH(QString, message);
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        // withLogin applies the row's credential text; server and sender are set afterwards so
        // that the row can blank them.
        OutgoingMail mail = withLogin(testMail(quint16(port), recipients, QStringLiteral("S"), QStringLiteral("B")),
                                      authentication);
        mail.server = server;
        mail.senderEmail = sender;
        // Rejected before queueing: the call returns false, nothing is queued, and exactly one
        // entry is logged.
        QVERIFY(!mailer.DoSendMessage(mail));
        QCOMPARE(mailer.queuedCount(), 0);
        QCOMPARE(log.entries.size(), 1);
        // The test mail's purpose is Alarm, and the rejection is reported under it.
        QCOMPARE(log.entries.first().purpose, OutgoingMail::Purpose::Alarm);
        QCOMPARE(log.entries.first().code, code);
        QCOMPARE(log.entries.first().message, message);
    }

    // The local mail system knows its own server: such a message needs none.
    void localMailSystemNeedsNoServer()
    {
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);
        OutgoingMail mail;
        mail.recipients = {QStringLiteral("r@example.com")};
        mail.viaLocalMailSystem = true;
        // No server, port or sender is set, yet the local path accepts and queues the message.
        QVERIFY(mailer.DoSendMessage(mail));
        QCOMPARE(mailer.queuedCount(), 1);
        // Nothing is reported until the queued message is processed.
        QVERIFY(log.entries.isEmpty());
    }

    void localMailSystem_data()
    {
        QTest::addColumn<QByteArray>("exit");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("feedback");
        QTest::newRow("takes it") << QByteArray("exit 0") << true << "Email(s) sent";
        // Both the standard error text and the exit status reach the feedback.
        QTest::newRow("refuses it") << QByteArray("echo 'no route' >&2; exit 75") << false
                                    << "Error: the local mail system (%1) refused the message: exit 75 no route";
    }

    // The whole message goes to "sendmail -t -i" on standard input, as an argument list; its
    // outcome is reported.
    void localMailSystem()
    {
        QFETCH(QByteArray, exit);
        QFETCH(bool, accepted);
        QFETCH(QString, feedback);
        QTemporaryDir dir;
        const QString agent = dir.filePath(QStringLiteral("sendmail"));
        // The script writes its arguments one per line to <path>.args and its standard input to
        // <path>.in, then runs the row's exit command.
        writeScript(agent, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\ncat > \"$0.in\"\n" + exit + "\n");
        SMTPMailer mailer(m_clock);
        mailer.setLocalMailProgram(agent);
        FeedbackLog log(mailer);

        OutgoingMail mail = testMail(0, QStringLiteral("a@example.com,b@example.com"), QStringLiteral("Alarm"),
                                     QStringLiteral("Level high\n.\nend"), OutgoingMail::Purpose::Message);
        // No server is given; the local program chooses the route.
        mail.server.clear();
        mail.viaLocalMailSystem = true;
        QVERIFY(mailer.DoSendMessage(mail));
        // The hand-over runs after DoSendMessage returns, so the test waits for its one outcome.
        QTRY_COMPARE_WITH_TIMEOUT(log.sent + log.failed, 1, Patience);

        QCOMPARE(log.sent, accepted ? 1 : 0);
        QCOMPARE(log.messages(OutgoingMail::Purpose::Message),
                 QStringList{feedback.replace(QStringLiteral("%1"), agent)});
        // Exactly two arguments, -t and -i; no address or other part of the message goes on the
        // command line.
        QCOMPARE(contents(agent + QStringLiteral(".args")), QByteArray("-t\n-i\n"));
        const QByteArray message = contents(agent + QStringLiteral(".in"));
        // One To field naming both: "sendmail -t" takes every address of it.
        QVERIFY(message.startsWith("From: \"Site One\" <site@example.com>\nTo: <a@example.com>, <b@example.com>\n"
                                   "Subject: Alarm\n"));
        // Lines are LF-ended for the local program, and the lone dot line is kept; -i stops
        // sendmail from treating it as the end of input.
        QVERIFY(message.endsWith("\n\nLevel high\n.\nend\n"));
    }

private:
    // Real time; no test here checks a Date header.
    SystemClock m_clock;
};

KORVO_TEST(MailerCallsTest)
#include "tst_mailercalls.moc"
