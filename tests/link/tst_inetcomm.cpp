/*
 * Drives the web-server link, made through the vqComm factory, against a fresh MiniHttpServer for
 * each test function and data row. The tests check the request targets the link sends, its
 * defaults and port limits, how overlapping requests are ordered, how failures surface, and what a
 * disconnect or destruction does mid-request. Each test sets the server's handler first and then
 * calls the link synchronously. The server answers from the event loop that runs while the link
 * waits. Its targets() and order() logs show what actually crossed the wire.
 */
#include "IvqINETComm.h"
#include "LinkError.h"
#include "MiniHttpServer.h"
#include "TestRegistry.h"
#include "WebPages.h"
#include "vqComm.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

// The web-server link against a small HTTP server on the loopback interface.
class TestINETComm : public QObject
{
    Q_OBJECT

    std::unique_ptr<MiniHttpServer> server;
    std::unique_ptr<IvqINETComm> link;
    const QString host = QStringLiteral("127.0.0.1");

    // Listens only long enough to get a free port number and then closes it when probe goes out of
    // scope, so a connection to that port is refused.
    static quint16 closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    // The query the server received, as the unit's server would decode it.
    static QUrlQuery receivedQuery(const QString &target)
    {
        // With no '?' indexOf gives -1, and the +1 makes the whole target the query.
        return QUrlQuery(target.mid(target.indexOf(QLatin1Char('?')) + 1));
    }

private slots:
    void init()
    {
        // init and cleanup run around each data row too, so no handler or log carries over between
        // rows.
        server = std::make_unique<MiniHttpServer>();
        link = vqComm::Create<IvqINETComm>(QLatin1String(vqComm::INETCommClass));
        QVERIFY(link);
    }

    void cleanup()
    {
        // The link is released before the server it may still be connected to.
        link.reset();
        server.reset();
    }

    void settings()
    {
        // Defaults are a 5000 ms time-out and port 80, and a new link is neither busy nor
        // connected.
        QCOMPARE(link->Timeout(), qint16(5000));
        QCOMPARE(link->portNum(), 80);
        QVERIFY(!link->isBusy());
        QVERIFY(!link->isConnected());
        link->vqcConnect();
        QVERIFY(link->isConnected());
        link->vqcDisconnect();
        QVERIFY(!link->isConnected());
        // Each of these values lies outside the TCP port range and leaves the port unchanged at
        // 80.
        for (qint32 ignored : {0, -80, 65536}) {
            link->setPortNum(ignored);
            QCOMPARE(link->portNum(), 80);
        }
    }

    void requestsCarryATimeStamp_data()
    {
        QTest::addColumn<QString>("hostText");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expected");
        // The expected column is a regular expression, hence the escaped dots and question mark;
        // the test appends the timestamp pattern to it.
        QTest::newRow("XML page") << host << QStringLiteral("auth.xml") << QStringLiteral("/auth\\.xml");
        // A host given with an upper-case scheme still yields a target of just the path.
        QTest::newRow("host typed with its scheme") << QStringLiteral("HTTP://127.0.0.1") << QStringLiteral("meters.xml")
                                                    << QStringLiteral("/meters\\.xml");
        // In every row the timestamp follows with &, even where the page has no query of its own.
        QTest::newRow("request with a query") << host << WebPages(QStringLiteral("1234")).meters(2)
                                              << QStringLiteral("/meters\\.spi\\?pw=1234&mtrreq=2");
    }

    void requestsCarryATimeStamp()
    {
        QFETCH(QString, hostText);
        QFETCH(QString, page);
        QFETCH(QString, expected);
        server->setHandler([](const QString &) { return MiniHttpServer::Answer{200, "<auth>3</auth>"}; });

        QCOMPARE(link->vqcDownload(hostText, server->port(), page), QByteArray("<auth>3</auth>"));
        QVERIFY(!link->isBusy());
        QCOMPARE(server->targets().size(), 1);
        // Anchored at both ends, so the target must be exactly the page plus &timestamp= and 14
        // digits, with nothing else added.
        const QRegularExpression shape(QStringLiteral("^") + expected + QStringLiteral("&timestamp=\\d{14}$"));
        QVERIFY2(shape.match(server->targets().first()).hasMatch(), qPrintable(server->targets().first()));
    }

    void passwordCannotChangeTheRequest()
    {
        // Each of &, #, %, space, = and + would split, cut or re-decode the query if sent raw.
        const QString password = QStringLiteral("a&b#c%d e=f+g");
        link->setSIDPW(password);
        server->setHandler([](const QString &) { return MiniHttpServer::Answer{200, "ok"}; });

        QCOMPARE(link->HTTPReq_GET(host, server->port(), WebPages(link->SIDPW()).auth(), true), QByteArray("ok"));
        QCOMPARE(server->targets().size(), 1);
        const QString target = server->targets().first();
        // The password goes out percent-encoded (& as %26, space as %20), so the server still sees
        // one pw item followed by pwstat and timestamp.
        QVERIFY2(target.startsWith(QStringLiteral("/auth.spi?pw=a%26b%23c%25d%20e%3Df%2Bg&pwstat=p&timestamp=")),
                 qPrintable(target));
        const QUrlQuery query = receivedQuery(target);
        // FullyDecoded undoes the escapes, so equality shows the password round-trips exactly.
        QCOMPARE(query.queryItemValue(QStringLiteral("pw"), QUrl::FullyDecoded), password);
        QCOMPARE(query.queryItemValue(QStringLiteral("pwstat")), QStringLiteral("p"));
        QCOMPARE(query.queryItemValue(QStringLiteral("timestamp")).size(), 14);
    }

    void controlRequests_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("parameter");
        const WebPages pages(QStringLiteral("77"));
        // By these rows, pressed sends C and released sends O, and the parameter is channel times
        // two plus one for raise: channel 3 raise gives 7, channel 3 lower gives 6, channel 0
        // lower gives 0.
        QTest::newRow("raise pressed, channel 3") << pages.relay(3, true, true) << "C" << "7";
        QTest::newRow("lower released, channel 3") << pages.relay(3, false, false) << "O" << "6";
        QTest::newRow("lower pressed, channel 0") << pages.relay(0, false, true) << "C" << "0";
        QTest::newRow("one alarm") << pages.ackAlarm(5) << "A" << "5";
        // Acknowledging all alarms uses 255 in place of an alarm number.
        QTest::newRow("all alarms") << pages.ackAllAlarms() << "A" << "255";
    }

    void controlRequests()
    {
        QFETCH(QString, request);
        QFETCH(QString, command);
        QFETCH(QString, parameter);
        // Only the request text is built here; nothing is sent, and the query is read straight
        // from that text.
        QVERIFY(request.startsWith(QStringLiteral("control.spi?")));
        const QUrlQuery query = receivedQuery(request);
        QCOMPARE(query.queryItemValue(QStringLiteral("pw")), QStringLiteral("77"));
        QCOMPARE(query.queryItemValue(QStringLiteral("ctrlcmd")), command);
        QCOMPARE(query.queryItemValue(QStringLiteral("ctrlparam1")), parameter);
    }

    // A request started while another runs (from a timer inside the first one's wait) goes out
    // only after the first has finished, or not at all when that takes longer than Timeout.
    void secondRequestWaitsForTheFirst_data()
    {
        QTest::addColumn<int>("firstDelayMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QByteArray>("secondBody");
        QTest::addColumn<QStringList>("order");
        // A 600 ms first answer fits inside the 5000 ms time-out, so the second request goes out
        // only after answer 1.
        QTest::newRow("first finishes in time") << 600 << 5000 << QByteArray("second")
                                                << QStringList{"request 1", "answer 1", "request 2", "answer 2"};
        // The second request would wait 1500 ms for the first but has only 300 ms, so it returns
        // empty text and is never sent.
        QTest::newRow("first outlasts Timeout") << 1500 << 300 << QByteArray()
                                                << QStringList{"request 1", "answer 1"};
    }

    void secondRequestWaitsForTheFirst()
    {
        QFETCH(int, firstDelayMs);
        QFETCH(int, timeoutMs);
        QFETCH(QByteArray, secondBody);
        QFETCH(QStringList, order);
        link->setTimeout(qint16(timeoutMs));
        // Only targets beginning /first are delayed; every other target is answered at once.
        server->setHandler([firstDelayMs](const QString &target) {
            if (target.startsWith(QStringLiteral("/first")))
                return MiniHttpServer::Answer{200, "first", firstDelayMs};
            return MiniHttpServer::Answer{200, "second"};
        });

        bool busyDuringFirst = false;
        QByteArray second("not run");
        // Fires 50 ms in, while the first download is still waiting, so the second download starts
        // from inside the first one's wait.
        QTimer::singleShot(50, this, [&] {
            busyDuringFirst = link->isBusy();
            second = link->vqcDownload(host, server->port(), QStringLiteral("second.xml"));
        });
        const QByteArray first = link->vqcDownload(host, server->port(), QStringLiteral("first.xml"));
        // The second call may return after the first has, so the event loop is kept running until
        // it has set its result.
        QTRY_VERIFY(second != "not run");

        QCOMPARE(first, QByteArray("first"));
        QCOMPARE(second, secondBody);
        QVERIFY(busyDuringFirst);
        QVERIFY(!link->isBusy());
        QCOMPARE(server->order(), order);
    }

    void failedTransfers_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("never");
        QTest::newRow("connection refused") << true << false;
        QTest::newRow("page not found") << false << false;
        QTest::newRow("server never answers") << false << true;
    }

    // vqcDownload gives empty text, HTTPReq_GET raises; neither error names the password.
    void failedTransfers()
    {
        QFETCH(bool, refused);
        QFETCH(bool, never);
        // A refused row points at a port where nothing listens; the other two rows reach the
        // server, which answers 404 or not at all.
        const quint16 port = refused ? closedPort() : server->port();
        server->setHandler([never](const QString &) {
            MiniHttpServer::Answer answer{404, "<html>no such page</html>"};
            answer.never = never;
            return answer;
        });
        const QString secret = QStringLiteral("s3cret");
        const QString request = WebPages(secret).auth();

        // Both calls are tried on the same failure, and the link must be free again after each.
        QCOMPARE(link->vqcDownload(host, port, request), QByteArray());
        QVERIFY(!link->isBusy());
        try {
            link->HTTPReq_GET(host, port, request, true);
            QFAIL("HTTPReq_GET must raise on a failed transfer");
        } catch (const LinkError &error) {
            QVERIFY(!error.description().isEmpty());
            // The password is part of the request text, so an error message that echoed the
            // request would contain it.
            QVERIFY2(!error.description().contains(secret), qPrintable(error.description()));
        }
        QVERIFY(!link->isBusy());
    }

    void disconnectOrReleaseDuringARequest_data()
    {
        QTest::addColumn<bool>("release");
        QTest::newRow("disconnect cancels the request") << false;
        QTest::newRow("releasing the link ends the request") << true;
    }

    void disconnectOrReleaseDuringARequest()
    {
        QFETCH(bool, release);
        // The server never answers, so only the timer below ends the download before its time-out.
        server->setHandler([](const QString &) { return MiniHttpServer::Answer{200, {}, 0, true}; });
        // The raw pointer keeps the call target reachable because the release row resets link
        // while vqcDownload is still running on it.
        IvqINETComm *running = link.get();
        QTimer::singleShot(100, this, [&] {
            if (release)
                link.reset();
            else
                running->vqcDisconnect();
        });
        QCOMPARE(running->vqcDownload(host, server->port(), QStringLiteral("meters.xml")), QByteArray());
        // In the release row link is null, so the busy check is made only after a disconnect.
        if (!release)
            QVERIFY(!link->isBusy());
    }
};

KORVO_TEST(TestINETComm)
#include "tst_inetcomm.moc"
