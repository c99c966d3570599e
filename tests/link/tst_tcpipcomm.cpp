/*
 * Drives the TCP link against a QTcpServer listening on the loopback interface. init builds a
 * fresh server and link for every test function, and cleanup destroys them, so each test starts
 * from the link's defaults. The link is created through the vqComm factory as the IvqTCPIPComm
 * interface. `events` is the same object cast to vqTCPIPComm, so QSignalSpy can watch its signals.
 * connectLink waits until both the server has accepted the connection and the link reports
 * Connected, then hands back the server's socket for writing and reading.
 */
#include "IvqTCPIPComm.h"
#include "LocalPort.h"
#include "TestRegistry.h"
#include "vqComm.h"
#include "vqTCPIPComm.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// The TCP link against a real listening socket on the loopback interface.
class TestTCPIPComm : public QObject
{
    Q_OBJECT

    QTcpServer server;
    // Owns the link; it is reset in cleanup before the server closes.
    std::unique_ptr<IvqTCPIPComm> link;
    // Not owned: a second view of `link`, valid only while `link` lives.
    vqTCPIPComm *events = nullptr;

    // Connects the link to the server and returns the server's end of the connection.
    QTcpSocket *connectLink()
    {
        link->setHostAddress(QStringLiteral("127.0.0.1"));
        link->setPortNum(server.serverPort());
        link->vqcConnect();
        QTcpSocket *peer = nullptr;
        // The server's socket is taken once and then kept, while the link's state is rechecked on
        // each pass. After 5000 ms without both, the helper returns null and callers QVERIFY on
        // that.
        const bool up = QTest::qWaitFor([&] {
            if (!peer)
                peer = server.nextPendingConnection();
            return peer && link->socketState() == IvqTCPIPComm::Connected;
        }, 5000);
        return up ? peer : nullptr;
    }

private slots:
    void init()
    {
        // Without a port, listen binds a free port chosen by the system, which tests read back
        // through serverPort().
        QVERIFY(server.listen(QHostAddress::LocalHost));
        link = vqComm::Create<IvqTCPIPComm>(QLatin1String(vqComm::TCPIPCommClass));
        QVERIFY(link);
        events = dynamic_cast<vqTCPIPComm *>(link.get());
        QVERIFY(events);
    }

    void cleanup()
    {
        link.reset();
        server.close();
    }

    void hostAndPortSettings()
    {
        // Defaults of a freshly created link: this host, port 23, and Closed.
        QCOMPARE(link->hostAddress(), QStringLiteral("192.168.0.20"));
        QCOMPARE(link->portNum(), 23);
        QCOMPARE(link->socketState(), int(IvqTCPIPComm::Closed));
        // 0, -1 and 65536 fall outside 1..65535 and must leave the port at 23.
        for (qint32 ignored : {0, -1, 65536}) {
            link->setPortNum(ignored);
            QCOMPARE(link->portNum(), 23);
        }
        link->setPortNum(2323);
        QCOMPARE(link->portNum(), 2323);
    }

    void opensExchangesAndCloses()
    {
        QSignalSpy connected(events, &vqTCPIPComm::TCPIPConnect);
        QSignalSpy arrived(events, &vqTCPIPComm::TCPIPDataArrival);
        QSignalSpy sent(events, &vqTCPIPComm::TCPIPSendComplete);
        link->setHostAddress(QStringLiteral("127.0.0.1"));
        link->setPortNum(server.serverPort());

        link->vqcConnect();
        // isConnected() is already true right after vqcConnect, before the server has even
        // accepted.
        QVERIFY2(link->isConnected(), "a connection under way already counts as open");
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *peer = server.nextPendingConnection();
        QTRY_COMPARE(link->socketState(), int(IvqTCPIPComm::Connected));
        QCOMPARE(connected.count(), 1);

        // The size is given explicitly because the payload holds a zero byte, at which a plain
        // literal would stop.
        link->vqcSendData(QByteArray("AT\xc0\x00z", 5));
        QTRY_COMPARE(peer->bytesAvailable(), 5);
        QCOMPARE(peer->readAll(), QByteArray("AT\xc0\x00z", 5));
        QVERIFY(!sent.isEmpty());

        peer->write("hello");
        // The first argument of TCPIPDataArrival is the number of bytes that arrived.
        QTRY_VERIFY(!arrived.isEmpty() && arrived.last().at(0).toLongLong() == 5);
        QByteArray data;
        QVERIFY(link->ShowData(data));
        QCOMPARE(data, QByteArray("hello"));
        // Once the waiting bytes have been taken, a second ShowData finds none and returns false.
        QVERIFY2(!link->ShowData(data), "nothing waiting");

        link->vqcDisconnect();
        QCOMPARE(link->socketState(), int(IvqTCPIPComm::Closed));
        QVERIFY(!link->isConnected());
        QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
    }

    void showDataSkipsTelnetNegotiation_data()
    {
        QTest::addColumn<QByteArray>("incoming");
        QTest::addColumn<bool>("result");
        // ShowData returns false for a three-byte IAC DO SUPPRESS-GO-AHEAD, even with more bytes
        // after it. It returns true for two bytes, for WILL instead of DO, and for ordinary text.
        // The data itself is handed over in every row.
        QTest::newRow("IAC DO SUPPRESS-GO-AHEAD") << QByteArray("\xff\xfd\x03") << false;
        QTest::newRow("negotiation followed by more") << QByteArray("\xff\xfd\x03\xff\xfb\x01") << false;
        QTest::newRow("IAC DO alone, too short to judge") << QByteArray("\xff\xfd") << true;
        QTest::newRow("IAC WILL SUPPRESS-GO-AHEAD") << QByteArray("\xff\xfb\x03") << true;
        QTest::newRow("one byte") << QByteArray("k") << true;
        QTest::newRow("plain text") << QByteArray("OK\r\n") << true;
    }

    void showDataSkipsTelnetNegotiation()
    {
        QFETCH(QByteArray, incoming);
        QFETCH(bool, result);
        QSignalSpy arrived(events, &vqTCPIPComm::TCPIPDataArrival);
        QTcpSocket *peer = connectLink();
        QVERIFY(peer);

        peer->write(incoming);
        QTRY_VERIFY(!arrived.isEmpty() && arrived.last().at(0).toLongLong() == incoming.size());
        QByteArray data;
        QCOMPARE(link->ShowData(data), result);
        QCOMPARE(data, incoming);
    }

    void showDataOnAClosedLinkLeavesTheTextAlone()
    {
        QByteArray data("untouched");
        // On a closed link, ShowData returns false and does not write into the buffer.
        QVERIFY(!link->ShowData(data));
        QCOMPARE(data, QByteArray("untouched"));
    }

    void changingTheHostClosesAndStaysClosed()
    {
        QTcpSocket *peer = connectLink();
        QVERIFY(peer);

        // Setting the host on an open link closes it. The 300 ms wait then gives the link time to
        // reconnect on its own, which it must not do.
        link->setHostAddress(QStringLiteral("localhost"));
        QCOMPARE(link->hostAddress(), QStringLiteral("localhost"));
        QCOMPARE(link->socketState(), int(IvqTCPIPComm::Closed));
        QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
        QTest::qWait(300);
        QVERIFY2(!server.hasPendingConnections(), "the link must not open again by itself");
        QCOMPARE(link->socketState(), int(IvqTCPIPComm::Closed));
    }

    void closingGivesUpOnAPeerThatStoppedReading()
    {
        QSignalSpy sent(events, &vqTCPIPComm::TCPIPSendComplete);
        QTcpSocket *peer = connectLink();
        QVERIFY(peer);
        // The peer takes one byte into its buffer and then reads no more, so the link's unsent
        // bytes can never leave and a graceful close never ends.
        peer->setReadBufferSize(1);
        link->vqcSendData(QByteArray(32 * 1024 * 1024, 'x'));
        QTest::qWait(200);
        QCOMPARE(sent.count(), 0);

        link->vqcDisconnect();
        // vqcDisconnect must reach Closed at once, even with unsent bytes pending.
        QCOMPARE(link->socketState(), int(IvqTCPIPComm::Closed));
    }

    void testConnect()
    {
        QSignalSpy errors(events, &vqTCPIPComm::TCPIPError);
        // A port nobody listens on, so the attempt is refused.
        link->setPortNum(unusedLocalPort());
        QVERIFY2(!link->testConnect(QStringLiteral("127.0.0.1")), "a refused connection is no success");
        QCOMPARE(link->socketState(), int(IvqTCPIPComm::Closed));
        QVERIFY(!errors.isEmpty());
        // TCPIPError carries the socket error code first and a non-empty message second.
        QCOMPARE(errors.first().at(0).toInt(), int(QAbstractSocket::ConnectionRefusedError));
        QVERIFY(!errors.first().at(1).toString().isEmpty());

        link->setPortNum(server.serverPort());
        // A successful testConnect stores the host it tried and leaves the connection open.
        QVERIFY(link->testConnect(QStringLiteral("127.0.0.1")));
        QCOMPARE(link->hostAddress(), QStringLiteral("127.0.0.1"));
        QVERIFY2(link->socketState() == IvqTCPIPComm::Connected, "a connection that succeeded stays open");
        QTRY_VERIFY(server.hasPendingConnections());
    }
};

KORVO_TEST(TestTCPIPComm)
#include "tst_tcpipcomm.moc"
