/*
 * Sends through SMTPMailer to a RealMailServer on loopback and checks what arrives: headers, body
 * bytes, recipients, login outcomes and TLS failures. Each test starts its own server with the TLS
 * mode, credentials, offered mechanisms and 8BITMIME setting it needs. It then sends one or two
 * messages and waits for the FeedbackLog to record each outcome. Finally it reads the server's
 * stored raw message, its envelope recipients or its decoded JSON view. A ManualClock fixes the
 * time so the Date header can be compared exactly, and initTestCase makes the certificate and
 * token files once.
 */
#include "Clock.h"
#include "FeedbackLog.h"
#include "RealMailServer.h"
#include "SMTPMailer.h"
#include "TestMail.h"
#include "TestRegistry.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// Milliseconds each QTRY_COMPARE_WITH_TIMEOUT waits for the mailer or the server.
constexpr int Patience = 30000;
// Holds a non-ASCII character, a lone dot line and a line starting with a dot, so that both dot
// handling and character encoding are exercised; every line ends in CRLF.
const QString Body = QStringLiteral("Tank 3 level high: 95 °C\r\n.\r\n.x\r\nend");

// Encodes as UTF-8, then Base64, the form each half of a user:password credential takes, so a
// colon inside the password does not split it.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// The header fields of a message, unfolded, by name; a name that occurs more than once keeps
// every value in order.
QMultiMap<QString, QString> headersOf(const QByteArray &message)
{
    // Takes only the header block, up to the blank line, and splits it on LF; the CR left on each
    // line is removed below.
    const QByteArrayList lines = message.left(message.indexOf("\r\n\r\n")).split('\n');
    QStringList unfolded;
    for (QByteArray line : lines) {
        line.replace("\r", "");
        // A line starting with a space or tab continues the previous field and is appended with
        // that whitespace kept. This is why the folded Content-Type compares with a tab.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !unfolded.isEmpty())
            unfolded.last() += QString::fromUtf8(line);
        else
            unfolded << QString::fromUtf8(line);
    }
    QMultiMap<QString, QString> out;
    // QMultiMap::values returns the latest insert first, so fields go in from last to first and a
    // repeated name reads back in message order.
    for (auto it = unfolded.crbegin(); it != unfolded.crend(); ++it) {
        const qsizetype colon = it->indexOf(QLatin1Char(':'));
        // The name is what comes before the first colon; the value is trimmed of surrounding
        // whitespace.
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
    void initTestCase()
    {
        // The certificate backs the TLS rows, and its file is the CA the client is given.
        QVERIFY(m_certificate.made());
        // One token the server accepts and one it does not. The server's token has no newline, so
        // only a reader that drops the file's trailing newline logs in.
        for (const auto &[name, text] : {std::pair{"token", "t0ken-ABC.123\n"}, std::pair{"wrong-token", "stale\n"}}) {
            QFile file(m_files.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
    }

    void messageArrivesWhole_data()
    {
        QTest::addColumn<RealMailServer::Tls>("serverTls");
        QTest::addColumn<MailSecurity::Tls>("clientTls");
        QTest::addColumn<bool>("login");
        QTest::newRow("plain") << RealMailServer::Tls::None << MailSecurity::Tls::None << false;
        // The client asks for STARTTLS if it is offered; this server offers none, so the message
        // goes in plain text without a login.
        QTest::newRow("STARTTLS when offered, not offered")
            << RealMailServer::Tls::None << MailSecurity::Tls::StartTlsIfOffered << false;
        // Logins appear only in TLS rows; without TLS, a login needs the separate permission
        // tested below.
        QTest::newRow("STARTTLS required, login")
            << RealMailServer::Tls::StartTls << MailSecurity::Tls::StartTlsRequired << true;
        QTest::newRow("STARTTLS when offered, offered, login")
            << RealMailServer::Tls::StartTls << MailSecurity::Tls::StartTlsIfOffered << true;
        QTest::newRow("implicit TLS, login") << RealMailServer::Tls::Implicit << MailSecurity::Tls::Implicit << true;
    }

    void messageArrivesWhole()
    {
        QFETCH(RealMailServer::Tls, serverTls);
        QFETCH(MailSecurity::Tls, clientTls);
        QFETCH(bool, login);
        const QString user = QStringLiteral("operator");
        // Non-ASCII characters and a colon, both carried intact inside the Base64 halves.
        const QString password = QStringLiteral("pä55:word");
        // The server requires a login only in rows that give one.
        RealMailServer server(serverTls, &m_certificate, login ? user : QString(), password);
        QVERIFY(server.ready());
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);

        OutgoingMail mail = withLogin(testMail(server.port(), QStringLiteral("first@example.com,second@example.com"),
                                               QStringLiteral("Alarm at Site One"), Body),
                                      login ? base64(user) + QLatin1Char(':') + base64(password) : QString());
        // The certificate file is the CA the client trusts, so the handshake succeeds in the TLS
        // rows.
        mail.security = {clientTls, m_certificate.certificateFile(), {}};
        QVERIFY(mailer.DoSendMessage(mail));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent + log.failed, 1, Patience);
        // The full sequence of feedback texts for a successful send.
        QCOMPARE(log.messages(),
                 (QStringList{QStringLiteral("Connecting..."), QStringLiteral("Connected"),
                              QStringLiteral("Sending..."), QStringLiteral("Email(s) sent")}));

        QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, Patience);
        const QByteArray message = server.messages().first();
        const auto headers = headersOf(message);
        QCOMPARE(headers.values(QStringLiteral("From")),
                 QStringList{QStringLiteral("\"Site One\" <site@example.com>")});
        // Both recipients appear in a single To field.
        QCOMPARE(headers.values(QStringLiteral("To")),
                 QStringList{QStringLiteral("<first@example.com>, <second@example.com>")});
        QCOMPARE(headers.values(QStringLiteral("Subject")), QStringList{QStringLiteral("Alarm at Site One")});
        QCOMPARE(headers.values(QStringLiteral("Content-Type")),
                 QStringList{QStringLiteral("text/plain;\tcharset=utf-8")});
        QCOMPARE(headers.values(QStringLiteral("X-Mailer")), QStringList{QStringLiteral("KorvoController")});
        const QDateTime date = QDateTime::fromString(headers.value(QStringLiteral("Date")), Qt::RFC2822Date);
        QVERIFY2(date.isValid(), qPrintable(headers.value(QStringLiteral("Date"))));
        // The Date is the ManualClock's fixed instant, parsed back from its RFC 2822 form.
        QCOMPARE(date, m_clock.now());
        // Hex digits and dashes before the @, then a domain that is captured for comparison with
        // this machine's host name.
        const QRegularExpression messageId(QStringLiteral("^<[0-9a-f-]+@([A-Za-z0-9.-]+)>$"));
        const auto id = messageId.match(headers.value(QStringLiteral("Message-ID")));
        QVERIFY2(id.hasMatch(), qPrintable(headers.value(QStringLiteral("Message-ID"))));
        QCOMPARE(id.captured(1), QSysInfo::machineHostName());
        // The body, dot lines included, arrives exactly, with a CRLF added after the last line.
        QCOMPARE(QString::fromUtf8(message.mid(message.indexOf("\r\n\r\n") + 4)), Body + QStringLiteral("\r\n"));
        // The first message's envelope recipients, in the order given.
        QCOMPARE(server.recipients(0),
                 (QStringList{QStringLiteral("first@example.com"), QStringLiteral("second@example.com")}));
    }

    // Without TLS, with the site's leave: each mechanism the server offers logs in; a wrong
    // secret ends the session at once with the server's 535, not worth another try.
    void loginWithoutTls_data()
    {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<MailLogin>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        const QString right = QStringLiteral("pä55:word");
        const QString token = m_files.filePath(QStringLiteral("token"));
        // Every login built here allows sending the secret without TLS; a token may come from a
        // file or from a command.
        const auto login = [](MailLogin::Mechanism mechanism, const QString &file = {}, const QString &command = {}) {
            MailLogin l;
            l.mechanism = mechanism;
            l.tokenFile = file;
            l.tokenCommand = command;
            l.withoutTls = true;
            return l;
        };
        using M = MailLogin::Mechanism;
        // With an empty offered list the server uses its default mechanisms, and Best is expected
        // to choose PLAIN.
        QTest::newRow("PLAIN, the best offered") << QStringList() << login(M::Best) << right << QString();
        QTest::newRow("LOGIN, asked for") << QStringList() << login(M::Login) << right << QString();
        QTest::newRow("LOGIN, the only one offered") << QStringList{"LOGIN"} << login(M::Best) << right << QString();
        // There is no password, only a token file, and Best still logs in with it.
        QTest::newRow("XOAUTH2, token from a file")
            << QStringList() << login(M::Best, m_files.filePath(QStringLiteral("token"))) << QString() << QString();
        QTest::newRow("XOAUTH2, token from a helper")
            << QStringList() << login(M::XOAuth2, {}, QStringLiteral("/bin/cat \"%1\"").arg(token)) << QString()
            << QString();
        // The server's reply text, expected as the feedback right after Connecting...
        const QString invalid = QStringLiteral("535 5.7.8 Authentication credentials invalid");
        QTest::newRow("wrong password, PLAIN")
            << QStringList() << login(M::Plain) << QStringLiteral("guess") << invalid;
        QTest::newRow("wrong password, LOGIN")
            << QStringList() << login(M::Login) << QStringLiteral("guess") << invalid;
        // A token the server does not know is refused with the same reply.
        QTest::newRow("wrong token") << QStringList()
                                     << login(M::XOAuth2, m_files.filePath(QStringLiteral("wrong-token"))) << QString()
                                     << invalid;
    }

    void loginWithoutTls()
    {
        QFETCH(QStringList, offered);
        QFETCH(MailLogin, login);
        QFETCH(QString, password);
        QFETCH(QString, refusal);
        // No TLS and no certificate; the server knows the user, password and token, and offers the
        // row's mechanisms.
        RealMailServer server(RealMailServer::Tls::None, nullptr, QStringLiteral("operator"),
                              QStringLiteral("pä55:word"), {QStringLiteral("t0ken-ABC.123"), offered});
        QVERIFY(server.ready());
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);
        MailSecurity security;
        security.login = login;

        OutgoingMail mail = withLogin(testMail(server.port(), QStringLiteral("first@example.com"),
                                               QStringLiteral("Test"), QStringLiteral("Hi"),
                                               OutgoingMail::Purpose::Message),
                                      base64(QStringLiteral("operator")) + QLatin1Char(':') + base64(password));
        mail.security = security;
        QVERIFY(mailer.DoSendMessage(mail));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent + log.failed, 1, Patience);
        // An empty refusal means the row expects success.
        if (refusal.isEmpty()) {
            QCOMPARE(log.messages().join(QLatin1String(" | ")),
                     (QStringList{QStringLiteral("Connecting..."), QStringLiteral("Connected"),
                                  QStringLiteral("Sending..."), QStringLiteral("Email(s) sent")})
                         .join(QLatin1String(" | ")));
            QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, Patience);
            return;
        }
        // A refusal goes straight from Connecting... to the server's reply, with no Connected or
        // Sending... in between.
        QCOMPARE(log.messages(), (QStringList{QStringLiteral("Connecting..."), refusal}));
        // Counted as a permanent failure.
        QCOMPARE(log.failedForGood, 1);
        // Nothing was stored on the server.
        QVERIFY(server.messages().isEmpty());
    }

    // Texts outside ASCII in the header arrive as encoded words that a mail reader decodes to the
    // very text given; the body arrives intact whether the server takes 8-bit data or not.
    void textsOutsideAsciiArriveExactly_data()
    {
        QTest::addColumn<bool>("eightBitMime");
        QTest::addColumn<QString>("transferEncoding");
        QTest::newRow("8BITMIME offered") << true << QStringLiteral("8bit");
        QTest::newRow("8BITMIME not offered") << false << QStringLiteral("quoted-printable");
    }

    void textsOutsideAsciiArriveExactly()
    {
        QFETCH(bool, eightBitMime);
        QFETCH(QString, transferEncoding);
        // No login; the third setting decides whether 8BITMIME is offered.
        RealMailServer server(RealMailServer::Tls::None, nullptr, {}, {}, {{}, {}, eightBitMime});
        QVERIFY(server.ready());
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);
        // A quote and an emoji in the display name exercise quoting and encoding together.
        const QString sender = QStringLiteral("Station Süd \"Nord\" 🚰");
        // Long enough to fold, with characters of two, three and four bytes at every place.
        const QString subject =
            QStringLiteral("Störung: Füllstand über 95 °C in Becken 3 – 水位 🚨 ").repeated(3).trimmed();
        // CRLF line ends and a lone dot line, as in Body.
        const QString body = QStringLiteral("Grüße aus Süd\r\n.\r\nFüllstand: 95 °C ✓\r\nend");

        OutgoingMail mail = testMail(server.port(), QStringLiteral("first@example.com,second@example.com"), subject,
                                     body);
        mail.senderName = sender;
        QVERIFY(mailer.DoSendMessage(mail));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent + log.failed, 1, Patience);
        QCOMPARE(log.sent, 1);
        QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, Patience);

        // The server's parsed view of the first message, as a mail reader would decode it.
        const QJsonObject decoded = server.decoded(0);
        QCOMPARE(decoded.value(QStringLiteral("from_name")).toString(), sender);
        QCOMPARE(decoded.value(QStringLiteral("from_address")).toString(), QStringLiteral("site@example.com"));
        QCOMPARE(decoded.value(QStringLiteral("subject")).toString(), subject);
        // Both addresses sit in one To field.
        QCOMPARE(decoded.value(QStringLiteral("to_fields")).toInt(), 1);
        QCOMPARE(decoded.value(QStringLiteral("to")).toVariant().toStringList(),
                 (QStringList{QStringLiteral("first@example.com"), QStringLiteral("second@example.com")}));
        QCOMPARE(server.recipients(0),
                 (QStringList{QStringLiteral("first@example.com"), QStringLiteral("second@example.com")}));
        // The decoded text uses LF and ends in one newline.
        QCOMPARE(decoded.value(QStringLiteral("body")).toString(),
                 QString(body + QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // 8bit when the server offers 8BITMIME, quoted-printable otherwise.
        QCOMPARE(decoded.value(QStringLiteral("transfer_encoding")).toString(), transferEncoding);
        QCOMPARE(decoded.value(QStringLiteral("defects")).toArray().size(), 0);
        // BODY=8BITMIME is sent with MAIL FROM only when the server offers it.
        QCOMPARE(decoded.value(QStringLiteral("mail_options")).toVariant().toStringList(),
                 eightBitMime ? QStringList{QStringLiteral("BODY=8BITMIME")} : QStringList());
        // The header itself is 7-bit, in lines a reader need not cut.
        const QByteArray message = server.messages().first();
        for (const QByteArray &line : message.left(message.indexOf("\r\n\r\n")).split('\n')) {
            QVERIFY2(line.size() <= 79, line.constData()); // 78 and its CR
            QVERIFY2(std::all_of(line.begin(), line.end(), [](char c) { return uchar(c) < 0x80; }), line.constData());
        }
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
        // Three hundred cells on one line, each with a non-ASCII character and an = sign, which
        // quoted-printable must escape.
        for (int i = 0; i < 300; ++i)
            line += QStringLiteral("<td>%1 °C=</td> ").arg(i);
        // The first line starts with a dot, and the long line sits between two short ones.
        const QString body = QStringLiteral(".first\r\n") + line + QStringLiteral("\r\nend");
        OutgoingMail mail = testMail(server.port(), QStringLiteral("logs@example.com"), QStringLiteral("Log"), body,
                                     OutgoingMail::Purpose::Log);
        // Sent as an HTML log with no display name.
        mail.senderName.clear();
        mail.contentSubtype = QStringLiteral("html");
        QVERIFY(mailer.DoSendMessage(mail));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent, 1, Patience);
        QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, Patience);
        const QByteArray message = server.messages().first();
        QCOMPARE(headersOf(message).value(QStringLiteral("Content-Transfer-Encoding")), QStringLiteral("quoted-printable"));
        QByteArray wire = message.mid(message.indexOf("\r\n\r\n") + 4);
        // Every encoded line, counted with its CR, fits in 78 bytes.
        for (const QByteArray &l : wire.split('\n'))
            QVERIFY(l.size() <= 78);
        // Soft line breaks are removed first, which joins the long line back together.
        wire.replace("=\r\n", "");
        QByteArray decoded;
        for (qsizetype i = 0; i < wire.size(); ++i) {
            // =XX becomes the byte with hex value XX, so =3D gives =; the bound keeps both digits
            // inside the buffer.
            if (wire.at(i) == '=' && i + 2 < wire.size()) {
                decoded += char(wire.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else {
                decoded += wire.at(i);
            }
        }
        // The decoded bytes, read as UTF-8, equal the body plus the closing CRLF.
        QCOMPARE(QString::fromUtf8(decoded), body + QStringLiteral("\r\n"));
    }

    // A certificate nobody vouches for ends that message with a clear word; the next goes on.
    void untrustedCertificate_nextMessageGoesOn()
    {
        // The server presents the test certificate, which only a client given its file trusts.
        RealMailServer server(RealMailServer::Tls::Implicit, &m_certificate);
        QVERIFY(server.ready());
        SMTPMailer mailer(m_clock);
        FeedbackLog log(mailer);
        // DoSendMessage only queues, so even the send that later fails returns true.
        auto send = [&](const QString &caFile) {
            OutgoingMail mail = testMail(server.port(), QStringLiteral("first@example.com"), QStringLiteral("Alarm"),
                                         QStringLiteral("Hello"));
            mail.security = {MailSecurity::Tls::Implicit, caFile, {}};
            return mailer.DoSendMessage(mail);
        };

        // The empty CA file comes first: that message must fail at the handshake, while the
        // second, queued behind it, still goes through.
        QVERIFY(send(QString()));
        QVERIFY(send(m_certificate.certificateFile()));
        QTRY_COMPARE_WITH_TIMEOUT(log.sent + log.failed, 2, Patience);

        // One sent and one failed.
        QCOMPARE(log.sent, 1);
        // The failed message's entries come first: Connecting..., then the error with code -1.
        QCOMPARE(log.entries.at(0).message, QStringLiteral("Connecting..."));
        QVERIFY2(log.entries.at(1).code == -1
                     && log.entries.at(1).message.startsWith(
                         QStringLiteral("Error: 13 TLS handshake with 127.0.0.1 failed: ")),
                 qPrintable(log.entries.at(1).message));
        QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, Patience);
    }

private:
    // Made once; its file is the CA for the TLS rows.
    TestCertificate m_certificate;
    // Holds the two token files.
    QTemporaryDir m_files;
    // A fixed instant one hour east of UTC, so the Date header can be matched exactly.
    ManualClock m_clock{QDateTime(QDate(2026, 12, 11), QTime(8, 30, 5), QTimeZone(3600))};
};

KORVO_TEST(RealServerTest)
#include "tst_realserver.moc"
