#include "Clock.h"
#include "FeedbackLog.h"
#include "RealMailServer.h"
#include "SMTPMailer.h"
#include "TestRegistry.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>
#include <QTimeZone>

namespace {

constexpr int Patience = 30000;
const QString Body = QStringLiteral("Tank 3 level high: 95 °C\r\n.\r\n.x\r\nend");

QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// The header fields of a message, unfolded, by name; a name that occurs more than once keeps
// every value in order.
QMultiMap<QString, QString> headersOf(const QByteArray &message)
{
    const QByteArrayList lines = message.left(message.indexOf("\r\n\r\n")).split('\n');
    QStringList unfolded;
    for (QByteArray line : lines) {
        line.replace("\r", "");
        if ((line.startsWith(' ') || line.startsWith('\t')) && !unfolded.isEmpty())
            unfolded.last() += QString::fromUtf8(line);
        else
            unfolded << QString::fromUtf8(line);
    }
    QMultiMap<QString, QString> out;
    for (auto it = unfolded.crbegin(); it != unfolded.crend(); ++it) {
        const qsizetype colon = it->indexOf(QLatin1Char(':'));
        out.insert(it->left(colon), it->mid(colon + 1).trimmed());
    }
    return out;
}

} // namespace

// The mailer against a real SMTP server on loopback, plain and over TLS.
class RealServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_certificate.made()); }

    void messageArrivesWhole_data()
    {
        QTest::addColumn<RealMailServer::Tls>("serverTls");
        QTest::addColumn<MailSecurity::Tls>("clientTls");
        QTest::addColumn<bool>("login");
        QTest::newRow("plain") << RealMailServer::Tls::None << MailSecurity::Tls::None << false;
        QTest::newRow("STARTTLS when offered, not offered")
            << RealMailServer::Tls::None << MailSecurity::Tls::StartTlsIfOffered << false;
        QTest::newRow("STARTTLS required, AUTH LOGIN")
            << RealMailServer::Tls::StartTls << MailSecurity::Tls::StartTlsRequired << true;
        QTest::newRow("implicit TLS, AUTH LOGIN")
            << RealMailServer::Tls::Implicit << MailSecurity::Tls::Implicit << true;
    }

    void messageArrivesWhole()
    {
        QFETCH(RealMailServer::Tls, serverTls);
        QFETCH(MailSecurity::Tls, clientTls);
        QFETCH(bool, login);
        const QString user = QStringLiteral("operator");
        const QString password = QStringLiteral("pä55:word");
        RealMailServer server(serverTls, &m_certificate, login ? user : QString(), password);
        QVERIFY(server.ready());
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        QVERIFY(mailer.DoSendMessage(QStringLiteral("frmAlarm"), QStringLiteral("127.0.0.1"), server.port(),
                                     QStringLiteral("Site One"), QStringLiteral("site@example.com"),
                                     QStringLiteral("first@example.com,second@example.com"),
                                     QStringLiteral("Alarm at Site One"), Body,
                                     login ? base64(user) + QLatin1Char(':') + base64(password) : QString(), false,
                                     QStringLiteral("plain"), {clientTls, m_certificate.certificateFile()}));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent + log.failed, 1, Patience);
        QCOMPARE(log.messages(),
                 (QStringList{QStringLiteral("Connecting..."), QStringLiteral("Connected"),
                              QStringLiteral("Sending..."), QStringLiteral("Email(s) sent")}));

        QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, Patience);
        const QByteArray message = server.messages().first();
        const auto headers = headersOf(message);
        QCOMPARE(headers.values(QStringLiteral("From")),
                 QStringList{QStringLiteral("\"Site One\" <site@example.com>")});
        QCOMPARE(headers.values(QStringLiteral("To")),
                 (QStringList{QStringLiteral("<first@example.com>"), QStringLiteral("<second@example.com>")}));
        QCOMPARE(headers.values(QStringLiteral("Subject")), QStringList{QStringLiteral("Alarm at Site One")});
        QCOMPARE(headers.values(QStringLiteral("Content-Type")),
                 QStringList{QStringLiteral("text/plain;\tcharset=utf-8")});
        QCOMPARE(headers.values(QStringLiteral("X-Mailer")), QStringList{QStringLiteral("KorvoController")});
        const QDateTime date = QDateTime::fromString(headers.value(QStringLiteral("Date")), Qt::RFC2822Date);
        QVERIFY2(date.isValid(), qPrintable(headers.value(QStringLiteral("Date"))));
        QCOMPARE(date, m_clock.now());
        const QRegularExpression messageId(QStringLiteral("^<[0-9a-f-]+@([A-Za-z0-9.-]+)>$"));
        const auto id = messageId.match(headers.value(QStringLiteral("Message-ID")));
        QVERIFY2(id.hasMatch(), qPrintable(headers.value(QStringLiteral("Message-ID"))));
        QCOMPARE(id.captured(1), QSysInfo::machineHostName());
        QCOMPARE(QString::fromUtf8(message.mid(message.indexOf("\r\n\r\n") + 4)), Body + QStringLiteral("\r\n"));
        QCOMPARE(server.recipients(0),
                 (QStringList{QStringLiteral("first@example.com"), QStringLiteral("second@example.com")}));
    }

    // A line longer than SMTP carries (an HTML log's table is one line) travels quoted-printable and
    // is accepted; decoded, it is the line that was given.
    void longLineTravelsQuotedPrintable()
    {
        RealMailServer server(RealMailServer::Tls::None);
        QVERIFY(server.ready());
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);
        QString line;
        for (int i = 0; i < 300; ++i)
            line += QStringLiteral("<td>%1 °C=</td> ").arg(i);
        const QString body = QStringLiteral(".first\r\n") + line + QStringLiteral("\r\nend");
        QVERIFY(mailer.DoSendMessage(QStringLiteral("LogSend"), QStringLiteral("127.0.0.1"), server.port(), QString(),
                                     QStringLiteral("site@example.com"), QStringLiteral("logs@example.com"),
                                     QStringLiteral("Log"), body, QString(), false, QStringLiteral("html")));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent, 1, Patience);
        QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, Patience);
        const QByteArray message = server.messages().first();
        QCOMPARE(headersOf(message).value(QStringLiteral("Content-Transfer-Encoding")), QStringLiteral("quoted-printable"));
        QByteArray wire = message.mid(message.indexOf("\r\n\r\n") + 4);
        for (const QByteArray &l : wire.split('\n'))
            QVERIFY(l.size() <= 78);
        wire.replace("=\r\n", "");
        QByteArray decoded;
        for (qsizetype i = 0; i < wire.size(); ++i) {
            if (wire.at(i) == '=' && i + 2 < wire.size()) {
                decoded += char(wire.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else {
                decoded += wire.at(i);
            }
        }
        QCOMPARE(QString::fromUtf8(decoded), body + QStringLiteral("\r\n"));
    }

    // A certificate nobody vouches for ends that message with a clear word; the next goes on.
    void untrustedCertificate_nextMessageGoesOn()
    {
        RealMailServer server(RealMailServer::Tls::Implicit, &m_certificate);
        QVERIFY(server.ready());
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);
        auto send = [&](const QString &caFile) {
            return mailer.DoSendMessage(
                QStringLiteral("frmAlarm"), QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("Site One"),
                QStringLiteral("site@example.com"), QStringLiteral("first@example.com"), QStringLiteral("Alarm"),
                QStringLiteral("Hello"), {}, false, QStringLiteral("plain"), {MailSecurity::Tls::Implicit, caFile});
        };

        QVERIFY(send(QString()));
        QVERIFY(send(m_certificate.certificateFile()));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent + log.failed, 2, Patience);

        QCOMPARE(log.sent, 1);
        QCOMPARE(log.entries.at(0).message, QStringLiteral("Connecting..."));
        QVERIFY2(log.entries.at(1).code == -1
                     && log.entries.at(1).message.startsWith(
                         QStringLiteral("Error: 13 TLS handshake with 127.0.0.1 failed: ")),
                 qPrintable(log.entries.at(1).message));
        QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, Patience);
    }

private:
    TestCertificate m_certificate;
    ManualClock m_clock{QDateTime(QDate(2026, 12, 11), QTime(8, 30, 5), QTimeZone(3600))};
};

KORVO_TEST(RealServerTest)
#include "tst_realserver.moc"
