/*
 * Runs the serial link, made through the vqComm factory, against a PtyPeer: a pseudo-terminal
 * mapped as port 3 in a temporary port-map directory, with a 300 ms time-out. Tests write raw
 * bytes from the peer or let it reply to requests. They then check what the link's waiting calls
 * return, what reaches the peer, and how a beginExchange reports through its done callback.
 * Outcome records that callback with modWait::depth() to show whether it ran inside a nested wait.
 * Timing cases cover the per-byte time-out, the answer deadline, overlong frames, hang-ups and
 * stale bytes left on the line.
 */
#include "IvqSerialComm.h"
#include "LinkError.h"
#include "LinkPacket.h"
#include "PtyPeer.h"
#include "ResponseCollector.h"
#include "TestRegistry.h"
#include "modWait.h"
#include "vqComm.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// The serial link on a real serial port opened on a pseudo-terminal.
class TestSerialComm : public QObject
{
    Q_OBJECT

    std::unique_ptr<PtyPeer> peer;
    std::unique_ptr<IvqSerialComm> link;
    // One directory serves every test; init maps a fresh pseudo-terminal into it as port 3 each
    // time.
    QTemporaryDir ports;

    // Drops the opening and closing flags from an encoded frame so a row can add its own flags or
    // leave out the end one.
    static QByteArray frameBetweenFlags(const QByteArray &body)
    {
        const QByteArray wire = LinkPacket::encode(body);
        return wire.mid(1, wire.size() - 2);
    }

    // An exchange begun without waiting: what it did, as its `done` told it.
    struct Outcome
    {
        bool called = false;
        bool valid = false;
        QByteArray answer;
        // Stays -1 until done runs, then holds modWait::depth() as it was at that moment.
        int depth = -1;
    };

    static IvqSerialComm::ExchangeDone record(Outcome &outcome)
    {
        // The callback writes into outcome by reference, so the Outcome must stay alive until done
        // has run.
        return [&outcome](bool valid, const QByteArray &answer) {
            outcome = {true, valid, answer, modWait::depth()};
        };
    }

private slots:
    void init()
    {
        peer = std::make_unique<PtyPeer>();
        QVERIFY(peer->isOpen());
        QVERIFY(peer->mapAsPort(ports.path(), 3));
        link = vqComm::Create<IvqSerialComm>(QLatin1String(vqComm::SerialCommClass));
        QVERIFY(link);
        link->setPortMapDirectory(ports.path());
        link->setPortNum(3);
        // 300 ms keeps the time-out cases quick; several tests measure elapsed time against it.
        link->setTimeout(300);
        link->vqcConnect();
        QVERIFY2(link->isConnected(), "a pseudo-terminal must open although it refuses DTR and RTS");
    }

    void cleanup()
    {
        link.reset();
        peer.reset();
    }

    void factoryKnowsOnlyItsClasses()
    {
        // Classes are looked up by name, and an unknown name gives no object.
        QVERIFY(vqComm::CreateObject(QStringLiteral("vqComm.vqSerialComm")));
        QVERIFY(!vqComm::CreateObject(QStringLiteral("vqComm.NoSuchThing")));
    }

    void portNumbersResolveThroughThePortMap()
    {
        QCOMPARE(link->deviceName(), peer->slavePath());
        link->setPortNum(7);
        // Port 7 has no entry in the map, so it resolves to /dev/ttyS with the number less one.
        QCOMPARE(link->deviceName(), QStringLiteral("/dev/ttyS6"));
        QVERIFY2(!link->isConnected(), "changing the port closes it");
        // Each of these values lies outside 1..255 and leaves the port at 7.
        for (qint16 ignored : {qint16(0), qint16(256), qint16(-1)}) {
            link->setPortNum(ignored);
            QCOMPARE(link->portNum(), qint16(7));
        }
    }

    void settingsTextRoundTrips()
    {
        QCOMPARE(link->Settings(), QStringLiteral("38400,n,8,1"));
        link->setSettings(QStringLiteral("9600,e,7,2"));
        QCOMPARE(link->Settings(), QStringLiteral("9600,e,7,2"));
        // A speed that is not a number makes the whole text ignored, so the previous settings
        // stay.
        link->setSettings(QStringLiteral("fast,n,8,1"));
        QCOMPARE(link->Settings(), QStringLiteral("9600,e,7,2"));
    }

    void requestGoesOutFramedAndEscaped()
    {
        // Code "12", command 0x4B, parameters with both special values.
        link->StartPacket();
        // The code is passed with its zero terminator, and the expected body starts with the same
        // three bytes.
        link->SendPassword(QByteArray("12\0", 3));
        for (quint8 b : {0x4B, 0xC0, 0xDB, 0x00})
            link->SendData(b);
        link->EndPacket();
        // Writes reach the peer asynchronously, so the comparison waits until the frame has
        // arrived.
        QTRY_COMPARE(peer->framesReceived(), 1);
        const QByteArray body = QByteArray("12\0", 3) + QByteArray::fromHex("4bc0db00");
        QCOMPARE(peer->takeReceived().toHex(), LinkPacket::encode(body).toHex());
    }

    void checksumOverflowRaisesAndSendsNothingMore()
    {
        link->StartPacket();
        for (int i = 0; i < 128; ++i)
            link->SendData(0xFF); // 32640
        link->SendData(0x7F);     // 32767: still fits
        try {
            link->SendData(1);
            QFAIL("no overflow raised");
        } catch (const LinkError &e) {
            QCOMPARE(e.number(), LinkError::Overflow);
        }
        // One opening flag plus the 129 bytes that fit: the byte that overflowed was not sent, and
        // no checksum or end flag follows.
        QTRY_COMPARE(peer->received().size(), 1 + 129);
    }

    void answersAreRead_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("body");
        const QByteArray escaped = QByteArray::fromHex("6bc0db01");
        QTest::newRow("escaped body") << LinkPacket::encode(escaped) << true << escaped;
        // Extra start flags before the body are skipped, as in the collector test.
        QTest::newRow("several start flags") << QByteArray(3, char(0xC0)) + frameBetweenFlags("k2.05") + char(0xC0)
                                             << true << QByteArray("k2.05");
        QTest::newRow("bytes before the first flag") << QByteArray("zzz") + LinkPacket::encode("k") << false
                                                     << QByteArray("z");
        // With no closing flag the frame ends once the line has been quiet for the time-out, and
        // it is still checked and accepted.
        QTest::newRow("no end flag, cut by the time-out")
            << QByteArray(1, char(0xC0)) + frameBetweenFlags("k12") << true << QByteArray("k12");
        // A failed answer still hands back bytes: here the whole two-byte frame, but only the body
        // in the bad-checksum row below.
        QTest::newRow("two bytes only") << QByteArray::fromHex("c06b00c0") << false << QByteArray::fromHex("6b00");
        QTest::newRow("bad checksum") << QByteArray::fromHex("c06b6c00c0") << false << QByteArray("k");
    }

    void answersAreRead()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, valid);
        QFETCH(QByteArray, body);
        peer->write(wire);
        QByteArray got;
        QCOMPARE(link->GetResponse(got), valid);
        QCOMPARE(got.toHex(), body.toHex());
    }

    void strayBytesCostOneAnswerOnly()
    {
        // The stray bytes end at the first flag and fail; the real answer is read next.
        peer->write(QByteArray("zz") + LinkPacket::encode("k"));
        QByteArray got;
        QVERIFY(!link->GetResponse(got));
        QCOMPARE(got, QByteArray("zz"));
        QVERIFY(link->GetResponse(got));
        QCOMPARE(got, QByteArray("k"));
    }

    void silenceTimesOut()
    {
        // Pre-filled so the test can see that a time-out empties the output.
        QByteArray got = "untouched";
        QVERIFY(!link->GetResponse(got));
        QVERIFY(got.isEmpty());
    }

    void timeoutCountsFromTheLastByte()
    {
        // Ten bytes 100 ms apart take far longer than the 300 ms time-out, yet the frame arrives.
        peer->writeSlowly(LinkPacket::encode("k123456"), 100);
        QElapsedTimer took;
        took.start();
        QByteArray got;
        QVERIFY(link->GetResponse(got));
        QCOMPARE(got, QByteArray("k123456"));
        QVERIFY(took.elapsed() > link->Timeout());
    }

    void rawBufferCollectsUntilTheLineIsQuiet()
    {
        peer->write("OK");
        // The first call takes both bytes and the second finds the line empty.
        QCOMPARE(link->GetRawBuffer(false), QByteArray("OK"));
        QVERIFY(link->GetRawBuffer(true).isEmpty());
        // A late answer left on the line is drained before the next request.
        peer->write("stale");
        // Without this drain the stale bytes would come before the next frame and cost one failed
        // answer, as strayBytesCostOneAnswerOnly shows.
        link->ClearBuffer();
        peer->write(LinkPacket::encode("k"));
        QByteArray got;
        QVERIFY(link->GetResponse(got));
        QCOMPARE(got, QByteArray("k"));
    }

    void aLateAnswerToAnUnansweredRequestIsDrained()
    {
        // The request times out; its answer comes just as the next request drains the line.
        link->StartPacket();
        link->SendData('a');
        link->EndPacket();
        QByteArray got;
        QVERIFY(!link->GetResponse(got));
        // The timer's context is the peer, so it fires while ClearBuffer is still draining and the
        // late frame must be swallowed there.
        QTimer::singleShot(10, peer.get(), [this] { peer->write(LinkPacket::encode("late")); });
        link->ClearBuffer();
        peer->write(LinkPacket::encode("next"));
        QVERIFY(link->GetResponse(got));
        QCOMPARE(got, QByteArray("next"));
    }

    void bytesWaitingAfterAWholeAnswerAreDrained()
    {
        // After a whole answer the drain need not wait for the line to be quiet, but what is
        // already there still goes.
        peer->write(LinkPacket::encode("k") + "stray");
        QByteArray got;
        QVERIFY(link->GetResponse(got));
        QCOMPARE(got, QByteArray("k"));
        link->ClearBuffer();
        peer->write(LinkPacket::encode("next"));
        QVERIFY(link->GetResponse(got));
        QCOMPARE(got, QByteArray("next"));
    }

    void noiseFromTheUnitLeavesTheLinkUsable()
    {
        // A fixed seed keeps the noise the same on every run.
        QRandomGenerator noise(20261212);
        QByteArray junk(4096, '\0');
        for (char &c : junk)
            c = char(noise.bounded(256));
        peer->write(junk);
        QByteArray got;
        // Stops at the first failed answer or after 50 valid ones, whichever comes first.
        for (int i = 0; i < 50 && link->GetResponse(got); ++i) {
        }
        link->ClearBuffer();
        peer->write(LinkPacket::encode("k"));
        QVERIFY(link->GetResponse(got));
        QCOMPARE(got, QByteArray("k"));
    }

    void endlessNoiseEndsAtTheAnswerDeadline()
    {
        // A byte every 20 ms keeps restarting the 300 ms time-out; the deadline (time-out plus
        // the time the line needs for the largest frame) still ends the answer.
        link->setSettings(QStringLiteral("115200,n,8,1"));
        // At 10 bits per byte, MaxFrameBytes bytes take MaxFrameBytes × 10 × 1000 / 115200 ms at
        // 115200 baud, added to the 300 ms time-out.
        const qint64 deadline = link->Timeout() + qint64(ResponseCollector::MaxFrameBytes) * 10 * 1000 / 115200;
        QTimer noise;
        connect(&noise, &QTimer::timeout, peer.get(), [this] { peer->write("x"); });
        noise.start(20);

        QElapsedTimer took;
        took.start();
        QByteArray got;
        QVERIFY(!link->GetResponse(got));
        // Allows 50 ms early and up to 2 s late for timer and scheduling slack.
        QVERIFY2(took.elapsed() >= deadline - 50 && took.elapsed() < deadline + 2000, qPrintable(QString::number(took.elapsed())));

        Outcome outcome;
        // An exchange under the same noise ends with valid false at the same deadline.
        QVERIFY(link->beginExchange("a", record(outcome)));
        took.restart();
        QTRY_VERIFY_WITH_TIMEOUT(outcome.called, int(deadline) + 3000);
        QVERIFY(!outcome.valid);

        // The line falls quiet and the link goes on.
        noise.stop();
        peer->setReply([](const QByteArray &) { return LinkPacket::encode("k"); });
        outcome = {};
        QVERIFY(link->beginExchange("b", record(outcome)));
        QTRY_VERIFY(outcome.called);
        QVERIFY(outcome.valid);
        QCOMPARE(outcome.answer, QByteArray("k"));
    }

    void anOverlongFrameFailsWithoutWaitingForTheDeadline()
    {
        link->setTimeout(10000);
        // MaxFrameBytes + 100 bytes with no flag pass the collector's limit long before the 10 s
        // time-out.
        peer->writeAsRead(QByteArray(ResponseCollector::MaxFrameBytes + 100, 'x'));
        QElapsedTimer took;
        took.start();
        QByteArray got;
        QVERIFY(!link->GetResponse(got));
        QVERIFY2(took.elapsed() < link->Timeout(), "the frame is given up at its size, not at the time-out");
        QVERIFY(got.size() <= 2);
        // Whatever of the overlong run is still on the line goes here, so the next answer reads
        // cleanly.
        link->ClearBuffer();
        peer->write(LinkPacket::encode("k"));
        QVERIFY(link->GetResponse(got));
        QCOMPARE(got, QByteArray("k"));
    }

    void vanishingDeviceClosesThePort()
    {
        // Once the peer has gone the read fails, after a further write the link ends up
        // disconnected, and later reads keep failing.
        peer->hangUp();
        QByteArray got;
        QVERIFY(!link->GetResponse(got));
        link->DirectOutput("x");
        QTRY_VERIFY(!link->isConnected());
        QVERIFY(!link->GetResponse(got));
    }

    void onCommEventDeliversWhenOn()
    {
        QByteArray delivered;
        link->setOnCommEvent([&](const QByteArray &data) { delivered += data; });
        link->setONCommState(true);
        peer->write("abc");
        // Bytes may arrive in several chunks, so they are appended and compared once all have
        // come.
        QTRY_COMPARE(delivered, QByteArray("abc"));
    }

    void testConnectOpensAndShowDataReadsOneByte()
    {
        link->vqcDisconnect();
        QVERIFY(!link->isConnected());
        // testConnect(3) reopens the port by number after the explicit disconnect.
        QVERIFY(link->testConnect(3));
        peer->write("xy");
        QByteArray one;
        QByteArray got;
        auto readOne = [&] {
            if (link->ShowData(one)) {
                QCOMPARE(one.size(), 1);
                got += one;
            }
        };
        // The comma expression reads one byte on each retry before comparing, so the two bytes are
        // gathered one ShowData call at a time.
        QTRY_COMPARE((readOne(), got), QByteArray("xy"));
    }

    void anExchangeRunsWithoutANestedWait()
    {
        peer->setReply([](const QByteArray &) { return LinkPacket::encode("k2.05"); });
        const QByteArray request("12\0\x4B", 4);
        Outcome outcome;
        QVERIFY(link->beginExchange(request, record(outcome)));
        QVERIFY2(!outcome.called, "the answer comes from the event loop, never inside the call");
        QVERIFY2(!link->beginExchange("x", record(outcome)), "one exchange at a time");
        QTRY_VERIFY(outcome.called);
        QVERIFY(outcome.valid);
        QCOMPARE(outcome.answer, QByteArray("k2.05"));
        QCOMPARE(outcome.depth, 0);
        QCOMPARE(peer->takeReceived(), LinkPacket::encode(request));

        // Unanswered: it ends with the time-out, and the link takes the next one.
        peer->setReply([](const QByteArray &) { return QByteArray(); });
        outcome = {};
        QVERIFY(link->beginExchange("a", record(outcome)));
        QTRY_VERIFY(outcome.called);
        QVERIFY(!outcome.valid);
        QVERIFY(outcome.answer.isEmpty());
        // A new exchange is accepted as soon as the time-out has ended the previous one.
        QVERIFY(link->beginExchange("b", [](bool, const QByteArray &) {}));
    }

    void aLateAnswerIsDrainedBeforeAnExchangeBegunWithoutWaiting()
    {
        // The first request times out; its answer comes 10 ms into the next exchange's drain.
        link->StartPacket();
        link->SendData('a');
        link->EndPacket();
        QByteArray got;
        QVERIFY(!link->GetResponse(got));
        peer->takeReceived();
        peer->setReply([](const QByteArray &) { return LinkPacket::encode("next"); });
        // The late answer lands 10 ms into beginExchange's drain, and only the reply to "b" may
        // come back.
        QTimer::singleShot(10, peer.get(), [this] { peer->write(LinkPacket::encode("late")); });
        Outcome outcome;
        QVERIFY(link->beginExchange("b", record(outcome)));
        QTRY_VERIFY(outcome.called);
        QVERIFY(outcome.valid);
        QCOMPARE(outcome.answer, QByteArray("next"));
    }

    void closingThePortEndsAnExchangeUnansweredAfterwards()
    {
        // A disconnect: `done` runs only once the disconnect has returned and the port is shut.
        Outcome outcome;
        bool disconnected = false;
        QVERIFY(link->beginExchange("a", [&](bool valid, const QByteArray &answer) {
            outcome = {true, valid, answer, modWait::depth()};
            QVERIFY(disconnected);
            QVERIFY(!link->isConnected());
        }));
        link->vqcDisconnect();
        disconnected = true;
        QVERIFY(!outcome.called);
        QTRY_VERIFY(outcome.called);
        QVERIFY(!outcome.valid);

        // The device vanishes under a running exchange.
        link->vqcConnect();
        outcome = {};
        QVERIFY(link->beginExchange("a", record(outcome)));
        peer->hangUp();
        QTRY_VERIFY(outcome.called);
        QVERIFY(!outcome.valid);
        QVERIFY(!link->isConnected());
    }

    void anAbandonedExchangeIsNeverHeardOf()
    {
        peer->setReply([](const QByteArray &) { return LinkPacket::encode("k"); });
        Outcome outcome;
        QVERIFY(link->beginExchange("a", record(outcome)));
        // After abandoning, done is dropped: even with the peer's reply and 100 ms of event loop
        // it is not called, and the link takes a new exchange.
        link->abandonExchange();
        QTest::qWait(100);
        QVERIFY(!outcome.called);
        // The same Outcome is reused; only the second exchange's done sets it.
        QVERIFY(link->beginExchange("b", record(outcome)));
        QTRY_VERIFY(outcome.called);
    }

    void waitLetsTimersRun()
    {
        bool fired = false;
        QTimer::singleShot(10, this, [&] { fired = true; });
        // Wait(50) keeps the event loop running, so the 10 ms timer fires inside it.
        modWait::Wait(50);
        QVERIFY(fired);
    }
};

KORVO_TEST(TestSerialComm)
#include "tst_serialcomm.moc"
