/*
 * Runs the korvoctl tool with "--via web" against the unit's web server and checks its printed
 * lines, exit statuses and, against an in-process HTTP server, the exact request targets it sends.
 * initTestCase starts the simulator once with an HTTP port and sets channel 2's meter and status
 * through its console, and the poll, watch and relay tests then read that shared state.
 * PageListServer records each request target and keeps two flags between requests, login from
 * auth.spi and labels from meters.spi, which decide what auth.xml and meters.xml return. The
 * korvoctl helper adds the shared home, transport, host, port and code before each command's own
 * arguments.
 */
#include "CtlRun.h"
#include "LocalPort.h"
#include "SimProcess.h"
#include "TestRegistry.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// A unit's web server as small as the page list allows, written from the pages alone: it
// keeps every request it is sent, serves a group of labels or of readings as the last
// meters.spi asked, and answers control.spi with "OK". Each page is prepared at once.
class PageListServer : public QObject
{
public:
    // Listens on the loopback address with no port given, so port() gives whichever free port was
    // bound; a test reads it after construction.
    explicit PageListServer(const QString &code)
        : m_code(code)
    {
        // Drains every pending connection in one signal, and treats each readyRead on a socket as
        // one full request for serve.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server.serverPort(); }
    // The path and query of every request, in order.
    QStringList requests;

private:
    void serve(QTcpSocket *socket)
    {
        const QByteArray head = socket->readAll();
        // The request line reads "GET /target HTTP/1.1", so the second space-separated field is
        // the target; value(1) yields an empty array if it is missing.
        const QByteArray target = head.split(' ').value(1);
        requests << QString::fromLatin1(target);
        // A page without parameters still gets "&timestamp=…" straight after its name.
        const QString request = QString::fromLatin1(target).mid(1);
        // The name ends at the first "?" or "&", so the example gives page "meters.xml" and query
        // "timestamp=…"; with neither, left(-1) keeps the whole string and the query is empty.
        const qsizetype nameEnd = request.indexOf(QRegularExpression(QStringLiteral("[?&]")));
        const QString page = request.left(nameEnd);
        const QUrlQuery query(nameEnd < 0 ? QString() : request.mid(nameEnd + 1));
        QByteArray status = "200 OK";
        QByteArray body = "OK";
        // Only auth.spi acts on this; a wrong or missing pw there clears the login and answers
        // 403.
        const bool authorised = query.queryItemValue(QStringLiteral("pw")) == m_code;
        if (page == QLatin1String("auth.spi")) {
            m_loggedIn = authorised;
            status = authorised ? "200 OK" : "403 Forbidden";
        } else if (page == QLatin1String("auth.xml")) {
            // auth.xml reports 4 after a successful auth.spi and 0 otherwise.
            body = QByteArray("<?xml version=\"1.0\"?><response><auth>") + (m_loggedIn ? "4" : "0")
                   + "</auth><gr>0</gr></response>";
        } else if (page == QLatin1String("meters.spi")) {
            // The flag lasts until the next meters.spi, so every meters.xml in between serves
            // labels when lblreq was given and readings when it was not.
            m_labels = query.hasQueryItem(QStringLiteral("lblreq"));
        } else if (page == QLatin1String("meters.xml")) {
            body = metersPage();
        } else if (page != QLatin1String("control.spi")) {
            status = "404 Not Found";
        }
        // Sends a Content-Length and closes the connection after each reply, so every request
        // arrives on a fresh socket.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    // Builds eight channels named "Tank 1" to "Tank 8"; in readings mode channel index c shows c+1
    // followed by ".25" with status and both relays 0, so the first channel reads 1.25, as the
    // poll check below expects.
    QByteArray metersPage() const
    {
        QByteArray page = "<?xml version=\"1.0\"?><response>";
        page += m_labels ? "<curlbl>0</curlbl>" : "<curmtr>0</curmtr>";
        page += "<expcnt>0</expcnt>";
        for (int c = 0; c < 8; ++c) {
            page += "<chan><name>Tank " + QByteArray::number(c + 1) + "</name><unit>V</unit>";
            page += m_labels ? "<stat>Door</stat><raise>Pump</raise><lower>Pump</lower>"
                             : "<value>" + QByteArray::number(c + 1) + ".25</value><stat>0</stat><raise>0</raise><lower>0</lower>";
            page += "</chan>";
        }
        return page + "<lrest>0</lrest><rrest>0</rrest><stats>0</stats><rel1>0</rel1><rel2>0</rel2><stack>0</stack></response>";
    }

    QTcpServer m_server;
    // The code that auth.spi's pw must equal.
    QString m_code;
    bool m_loggedIn = false;
    bool m_labels = false;
};

} // namespace

// korvoctl over the unit's web server: readings only once the labels are in, relays through
// the control requests the site panel sends, and a plain refusal for what the web server
// cannot carry.
class KorvoCtlWebTest : public QObject
{
    Q_OBJECT

    static constexpr const char *MasterCode = "40617395";
    // Given to the simulator as "0=" followed by the code; the relay test uses it with "--access
    // 0".
    static constexpr const char *ReaderCode = "11112222";

    // Shared by the simulator and every korvoctl run through --home.
    QTemporaryDir home;
    SimProcess sim;
    quint16 httpPort = 0;

    CtlRun korvoctl(const QStringList &args, quint16 port, const QString &code = QLatin1String(MasterCode))
    {
        return runKorvoctl(QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("--via"),
                                       QStringLiteral("web"), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("--http-port"), QString::number(port), QStringLiteral("--code"),
                                       code}
                           + args);
    }

    // channel counts from 0, as the dump lists them.
    bool simRelay(int channel, const char *side) { return sim.channel(channel).value(QLatin1String(side)).toBool(); }

private slots:
    // The simulator takes port 9 for --port, --tick 0 and --quiet, and serves HTTP on a port found
    // free just before; its output is shown if it fails to start.
    void initTestCase()
    {
        httpPort = unusedLocalPort();
        QVERIFY2(sim.start({QStringLiteral("--home"), home.path(), QStringLiteral("--port"), QStringLiteral("9"),
                            QStringLiteral("--http"), QString::number(httpPort), QStringLiteral("--tick"),
                            QStringLiteral("0"), QStringLiteral("--quiet"), QStringLiteral("--code"),
                            QStringLiteral("0=") + QLatin1String(ReaderCode)}),
                 qPrintable(sim.output()));
        // Meter 2 set to 12.5 and status 2 on give the "ch=2 value=12.50 status=on" line the poll
        // test expects.
        QCOMPARE(sim.console(QStringLiteral("meter 2 12.5")), QStringLiteral("ok"));
        QCOMPARE(sim.console(QStringLiteral("status 2 on")), QStringLiteral("ok"));
    }

    void pollAndWatchPrintReadingsNotLabels()
    {
        const CtlRun poll = korvoctl({QStringLiteral("poll"), QStringLiteral("0")}, httpPort);
        QVERIFY2(poll.status == 0, qPrintable(poll.out + poll.err));
        // korvoctl numbers channels from 1 and prints values to two decimals, so 12.5 shows as
        // 12.50.
        QVERIFY2(poll.out.contains(QLatin1String("ch=2 value=12.50 status=on raise=open lower=open\n")), qPrintable(poll.out));
        // No line may carry an empty value field.
        QVERIFY(!poll.out.contains(QLatin1String("value= ")));

        const CtlRun watch = korvoctl({QStringLiteral("watch"), QStringLiteral("--count"), QStringLiteral("3")}, httpPort);
        QVERIFY2(watch.status == 0, qPrintable(watch.out + watch.err));
        // With --count 3 exactly three lines carry "group="; each must have 12.50 as its second
        // value, the channel set in initTestCase.
        const QStringList lines = watch.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("group="));
        QCOMPARE(lines.size(), 3);
        for (const QString &line : lines)
            QVERIFY2(line.contains(QRegularExpression(QStringLiteral("values=[^,]+,12\\.50,"))), qPrintable(line));
    }

    void relaysGoThroughTheControlRequests()
    {
        const QStringList raise3{QStringLiteral("relay"), QStringLiteral("3"), QStringLiteral("raise")};
        // Relay 3 on the command line is index 2 in the simulator dump, hence simRelay(2, …).
        CtlRun r = korvoctl(raise3 + QStringList{QStringLiteral("press")}, httpPort);
        QCOMPARE(r.out, QStringLiteral("code=1\n"));
        QCOMPARE(r.status, 0);
        QVERIFY(simRelay(2, "raise"));

        r = korvoctl(raise3 + QStringList{QStringLiteral("release")}, httpPort);
        QCOMPARE(r.out, QStringLiteral("code=1\n"));
        QVERIFY(!simRelay(2, "raise"));

        // After a 300 pulse the lower relay of channel 4 (index 3) is found off again.
        r = korvoctl({QStringLiteral("relay"), QStringLiteral("4"), QStringLiteral("lower"), QStringLiteral("pulse"),
                      QStringLiteral("300")},
                     httpPort);
        QCOMPARE(r.out, QStringLiteral("code=1\n"));
        QVERIFY(!simRelay(3, "lower"));

        // A Reader's code connects, and the relay is refused before anything is sent.
        r = runKorvoctl({QStringLiteral("--home"), home.path(), QStringLiteral("--via"), QStringLiteral("web"),
                         QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--http-port"),
                         QString::number(httpPort), QStringLiteral("--code"), QLatin1String(ReaderCode),
                         QStringLiteral("--access"), QStringLiteral("0"), QStringLiteral("relay"), QStringLiteral("3"),
                         QStringLiteral("raise"), QStringLiteral("press")});
        // The reader's code at access 0 is refused with code 253 and exit status 1, and the raise
        // relay stays off.
        QCOMPARE(r.out, QStringLiteral("code=253\n"));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QLatin1String("Relays disabled (Invalid Access Level).")), qPrintable(r.err));
        QVERIFY(!simRelay(2, "raise"));
    }

    // What the web server cannot carry is said in one line, with its own exit status.
    void commandsTheWebServerCannotCarry_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("reason");
        // Each row gives the command and a fragment its single error line must contain.
        QTest::newRow("ping") << QStringList{"ping"} << "takes no framed requests";
        QTest::newRow("identify") << QStringList{"identify"} << "does not report the firmware";
        QTest::newRow("clock") << QStringList{"clock"} << "clock";
        QTest::newRow("hwlog") << QStringList{"hwlog", "x.txt"} << "logs";
        QTest::newRow("config") << QStringList{"config", "download", "x.txt"} << "memory";
        QTest::newRow("codes") << QStringList{"codes", "set", "computer", "0", "1234"} << "memory";
    }
    void commandsTheWebServerCannotCarry()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, reason);
        const CtlRun r = korvoctl(args, httpPort);
        // Status 2 keeps these refusals apart from the status 1 of a refused relay.
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("korvoctl: ") + args.first() + QStringLiteral(" is not possible over the web server: "))
                     && r.err.contains(reason),
                 qPrintable(r.err));
    }

    // Against a server written from the page list: the exact requests.
    void exactRequestsToAnIndependentServer()
    {
        // Built with MasterCode so the tool's login succeeds and auth.xml reports 4.
        PageListServer server{QString::fromLatin1(MasterCode)};
        const CtlRun poll = korvoctl({QStringLiteral("poll"), QStringLiteral("0")}, server.port());
        QVERIFY2(poll.status == 0, qPrintable(poll.out + poll.err + server.requests.join(QLatin1Char('\n'))));
        // The first channel's reading comes from metersPage: index 0 gives 1.25 with status 0,
        // printed as off.
        QVERIFY2(poll.out.startsWith(QLatin1String("ch=1 value=1.25 status=off")), qPrintable(poll.out));

        // Clearing the log before each command keeps the checks to that command's own requests.
        server.requests.clear();
        const CtlRun relay = korvoctl({QStringLiteral("relay"), QStringLiteral("3"), QStringLiteral("raise"),
                                       QStringLiteral("pulse"), QStringLiteral("100")},
                                      server.port());
        QCOMPARE(relay.out, QStringLiteral("code=1\n"));
        // A pulse is two control requests, ctrlcmd C and then O, each ending in a fourteen-digit
        // timestamp.
        const QStringList controls = server.requests.filter(QStringLiteral("/control.spi"));
        const QString stamp = QStringLiteral("&timestamp=\\d{14}$");
        QCOMPARE(controls.size(), 2);
        QVERIFY2(QRegularExpression(QStringLiteral("^/control\\.spi\\?pw=40617395&ctrlcmd=C&ctrlparam1=5") + stamp)
                     .match(controls[0]).hasMatch(),
                 qPrintable(controls[0]));
        QVERIFY2(QRegularExpression(QStringLiteral("^/control\\.spi\\?pw=40617395&ctrlcmd=O&ctrlparam1=5") + stamp)
                     .match(controls[1]).hasMatch(),
                 qPrintable(controls[1]));
        // The web server has a click and no direction: a relay that already shows the state asked
        // for is left alone.
        server.requests.clear();
        // metersPage shows every raise relay as 0, which the tool takes as already open, so no
        // control.spi is sent.
        const CtlRun latch = korvoctl({QStringLiteral("latch"), QStringLiteral("3"), QStringLiteral("raise"),
                                       QStringLiteral("open")},
                                      server.port());
        QCOMPARE(latch.out, QStringLiteral("code=1\n"));
        QVERIFY(server.requests.filter(QStringLiteral("/control.spi")).isEmpty());

        // Every command here opens with a login, auth.spi with the code and pwstat=p.
        const QString login = server.requests.first();
        QVERIFY2(QRegularExpression(QStringLiteral("^/auth\\.spi\\?pw=40617395&pwstat=p") + stamp).match(login).hasMatch(),
                 qPrintable(login));
    }
};

KORVO_TEST(KorvoCtlWebTest)
#include "tst_korvoctlweb.moc"
