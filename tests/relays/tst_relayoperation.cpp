/*
 * Checks RelayOperation on a SiteOnPty site connected at access level 1. It covers the queued
 * command records that presses and releases leave, and refusals for relay protection and access
 * level. It also covers the HTTP request sent instead on a web-server connection, how the software
 * and hardware restriction lists are read, and presses made from scripts. Each test builds its own
 * Fixture, so no state carries between tests; queued() lists the site's queue, and params builds
 * the two-byte payloads compared against.
 */
#include "EEPromImage.h"
#include "IvqINETComm.h"
#include "RelayOperation.h"
#include "SiteOnPty.h"
#include "SiteRecord.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {
// A connected site at the Controller level with its relay handlers.
struct Fixture
{
    Fixture()
    {
        s.site->setAccessLevel(1);
        s.site->ChangeStatus(Site::Connected);
    }
    // The records waiting in the site's queue, oldest first.
    std::vector<QueuedCommand> queued() const
    {
        // Pops a local CommandQueue rather than the site's, so a test can call queued() again
        // later and still see every record.
        CommandQueue copy = s.site->queue();
        std::vector<QueuedCommand> out;
        while (!copy.isEmpty())
            out.push_back(copy.pop());
        return out;
    }
    SiteOnPty s;
    RelayOperation ops{s.program(), *s.site};
};

// The first byte is the zero-based channel and the second the value, each cut to its low 8 bits by
// the char cast; params(3, 60) gives the bytes 0x03 0x3C.
QByteArray params(int a, int b)
{
    QByteArray out(2, '\0');
    out[0] = char(a);
    out[1] = char(b);
    return out;
}
} // namespace

class RelayOperationTest : public QObject
{
    Q_OBJECT

private slots:
    // Latch state 255 is a momentary press: type 5 for raise or 6 for lower, with value 60. For a
    // latching relay the type follows the state shown, whatever the button: open (0) gives 8 and
    // closed (1) gives 7. The value is then 1 for raise and 0 for lower.
    void pressesQueueTheirRecords_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("latchState");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("momentary raise") << 0 << 255 << 5 << params(3, 60);
        QTest::newRow("momentary lower") << 1 << 255 << 6 << params(3, 60);
        QTest::newRow("latching raise, open") << 0 << 0 << 8 << params(3, 1);
        QTest::newRow("latching raise, closed") << 0 << 1 << 7 << params(3, 1);
        QTest::newRow("latching lower, open") << 1 << 0 << 8 << params(3, 0);
        QTest::newRow("latching lower, closed") << 1 << 1 << 7 << params(3, 0);
    }
    // Presses zero-based channel 3 with no modifier keys; exactly one record must be queued, and
    // the press stays pending until a release.
    void pressesQueueTheirRecords()
    {
        QFETCH(int, button);
        QFETCH(int, latchState);
        QFETCH(int, type);
        QFETCH(QByteArray, data);
        Fixture f;
        f.ops.press(3, button, 0, latchState);
        QVERIFY(f.ops.pressPending());
        const auto records = f.queued();
        QCOMPARE(records.size(), size_t(1));
        QCOMPARE(records[0].cmdType, type);
        QCOMPARE(records[0].data, data);
    }

    void releaseQueuesTheOpenOnlyAfterAPress()
    {
        Fixture f;
        f.ops.release(3, 0);
        QVERIFY(f.queued().empty());
        f.ops.press(3, 0, 0, 255);
        // The release after a momentary press queues a RaiseRelay record with value 0 for channel
        // 3 and clears the pending press, so the repeated release below adds nothing.
        f.ops.release(3, 0);
        f.ops.release(3, 0); // a second release sends nothing more
        const auto records = f.queued();
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(records[1].cmdType, qint32(QueuedCommand::RaiseRelay));
        QCOMPARE(records[1].data, params(3, 0));
        QVERIFY(!f.ops.pressPending());
    }

    void protectionKey()
    {
        Fixture f;
        // RelayProtect holds the key code that press takes as its third argument, here 2 for
        // Control. A press with modifiers 0 is refused and logged, and it is not left pending.
        f.s.program().siteData(0).record.RelayProtect = 2;
        f.ops.press(0, 0, 0, 255);
        QCOMPARE(f.s.lastLogMessage(),
                 QStringLiteral("Relay Protection is on.  Control must be pressed to override protection."));
        QVERIFY(f.queued().empty());
        QVERIFY(!f.ops.pressPending());
        // Modifier 2 matches the protection's key, so this press is queued.
        f.ops.press(0, 0, 2, 255);
        QCOMPARE(f.queued().size(), size_t(1));

        // Without a key, a press with a modifier held is dropped silently.
        Fixture g;
        const auto rows = g.s.program().messageLog().rows().size();
        g.ops.press(0, 0, 1, 255);
        QVERIFY(g.queued().empty());
        QCOMPARE(g.s.program().messageLog().rows().size(), rows);
        // Key codes combine: 3 names Control+Shift and 4 names Alt, while protection 1 names Shift
        // in scriptPressReachesTheUnit.
        QCOMPARE(RelayOperation::protectionKeyName(3), QStringLiteral("Control+Shift"));
        QCOMPARE(RelayOperation::protectionKeyName(4), QStringLiteral("Alt"));
    }

    void accessLevelRefusals()
    {
        // Both ends of the level range, 0 and 255, refuse relays with the same log message.
        for (int level : {0, 255}) {
            Fixture f;
            f.s.site->setAccessLevel(level);
            f.ops.press(0, 1, 0, 255);
            QCOMPARE(f.s.lastLogMessage(), QStringLiteral("Relays disabled (Invalid Access Level)."));
            QVERIFY(f.queued().empty());
        }
        // Rights lost between press and release: the release is refused too.
        Fixture f;
        f.ops.press(0, 1, 0, 255);
        // Lowering the level after the press makes the release fail its own check, so only the
        // press record stays queued.
        f.s.site->setAccessLevel(0);
        f.ops.release(0, 1);
        QCOMPARE(f.queued().size(), size_t(1));
        QCOMPARE(f.s.lastLogMessage(), QStringLiteral("Relays disabled (Invalid Access Level)."));
    }

    void webServerRequests()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray received;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&received, socket] { received += socket->readAll(); });
        });
        Fixture f;
        f.s.site->setConnectionType(Site::ConnWebServer);
        IvqINETComm &web = f.s.site->exchange().web();
        web.setHostAddress(QStringLiteral("127.0.0.1"));
        web.setPortNum(server.serverPort());
        web.setSIDPW(QStringLiteral("pw&x"));
        f.ops.press(2, 0, 0, 255);
        // Waits for the blank line that ends the HTTP headers, then checks the query: the password
        // is percent-encoded, & becoming %26.
        QTRY_VERIFY(received.contains("\r\n\r\n"));
        QVERIFY2(received.contains("control.spi?pw=pw%26x&ctrlcmd=C&ctrlparam1=5"), received.constData());
        // On a web-server connection the press goes out as this request, so nothing enters the
        // command queue.
        QVERIFY(f.queued().empty());
    }

    void softwareAndHardwareRestrictions()
    {
        Fixture f;
        QSignalSpy changed(&f.ops, &RelayOperation::restrictionsChanged);
        // Channel 0 raise allowed, lower barred; channel 1 both barred; the rest allowed.
        f.ops.SetSWRelayRestriction(QStringLiteral("1000") + QString(1020, QLatin1Char('1')));
        // Two characters per channel, raise then lower, '1' allowing and '0' barring; the sw flags
        // are true where barred, so channel 0's "10" leaves swRaise false and swLower true.
        QVERIFY(!f.ops.restrictions(0).swRaise && f.ops.restrictions(0).swLower);
        QVERIFY(f.ops.restrictions(1).swRaise && f.ops.restrictions(1).swLower);
        QVERIFY(!f.ops.restrictions(2).swRaise && !f.ops.restrictions(2).swLower);
        QCOMPARE(changed.count(), 2);
        // A list cut short bars what it does not reach.
        f.ops.SetSWRelayRestriction(QStringLiteral("11"));
        // After "11", channel 0 is fully allowed, while channel 5, beyond the text, is barred.
        QVERIFY(!f.ops.restrictions(0).swRaise && !f.ops.restrictions(0).swLower);
        QVERIFY(f.ops.restrictions(5).swRaise);

        EEPromImage &image = f.s.program().siteData(0).eeprom;
        image.RelayRestrictRaise[4] = true;
        image.RelayRestrictLower[6] = true;
        // The hw flags are taken from the site's EEPromImage only when SetHWRelayRestriction runs,
        // which is why it is called again after the level changes.
        f.ops.SetHWRelayRestriction();
        QVERIFY(f.ops.restrictions(4).hwRaise && !f.ops.restrictions(4).hwLower);
        QVERIFY(f.ops.restrictions(6).hwLower);
        f.s.site->setAccessLevel(2); // administrators are not bound by the unit's list
        f.ops.SetHWRelayRestriction();
        QVERIFY(!f.ops.restrictions(4).hwRaise && !f.ops.restrictions(6).hwLower);
    }

    void scriptPressReachesTheUnit()
    {
        Fixture f;
        f.s.answerAlways("k");
        // Script channels are one-based: channel 2 reaches the unit as byte 1, first with value 60
        // for the press, then 0 when the pulse ends.
        f.ops.Relay_OperateRaise(2, 200);
        const auto relayRequests = [&f] {
            QList<QByteArray> out;
            // Requests whose third byte from the end is 129 are counted as relay commands, and
            // their last two bytes are the payload.
            for (const QByteArray &r : f.s.requests)
                if (r.size() >= 3 && quint8(r.at(r.size() - 3)) == 129)
                    out.append(r.right(2));
            return out;
        };
        QTRY_COMPARE(relayRequests().size(), 2);
        QCOMPARE(relayRequests().at(0), params(1, 60));
        QCOMPARE(relayRequests().at(1), params(1, 0));

        // Relay protection holds a script back like a plain click.
        f.s.program().siteData(0).record.RelayProtect = 1;
        f.ops.Relay_OperateLower(1, 10);
        QCOMPARE(f.s.lastLogMessage(),
                 QStringLiteral("Relay Protection is on.  Shift must be pressed to override protection."));
        QVERIFY(f.queued().empty());
    }

    void scriptPressOfARestrictedRelayIsRefused()
    {
        Fixture f;
        f.s.answerAlways("k");
        // The second pair "10" bars the lower relay of zero-based channel 1, which scripts call
        // channel 2.
        f.ops.SetSWRelayRestriction(QStringLiteral("1110111111111111")); // channel 2's lower
        // A refused script press returns false and logs its reason instead of queueing; the raise
        // on the same channel is still allowed.
        QVERIFY(!f.ops.Relay_OperateLower(2, 10));
        QCOMPARE(f.s.lastLogMessage(), QStringLiteral("Relay 2 Lower is restricted: the script's press was refused."));
        QVERIFY(f.queued().empty());
        QVERIFY(f.ops.Relay_OperateRaise(2, 10));
    }

    void scriptPressOutsideTheSiteDoesNothing()
    {
        Fixture f;
        // Script channels run from 1 to the site's 8, so 0 and 9 both fall outside and queue
        // nothing.
        f.ops.Relay_OperateRaise(0, 10);
        f.ops.Relay_OperateLower(9, 10); // no expansion chassis: 8 channels
        QVERIFY(f.queued().empty());
        QVERIFY(!f.ops.pressPending());
    }

    void processRelayRestrictions()
    {
        EEPromImage image;
        // Bit i of byte b marks channel 8b+i. Lower bytes 0x01 at byte 0 and 0x80 at byte 2 give
        // channels 0 and 23, and raise bytes 0x02 at byte 1 and 0x01 at byte 3 give 9 and 24.
        // Group 255 takes all four bytes.
        RelayOperation::ProcessRelayRestrictions(image, QByteArray("\x01\x00\x80\x00", 4),
                                                 QByteArray("\x00\x02\x00\x01", 4), 255);
        QVERIFY(image.RelayRestrictLower[0] && image.RelayRestrictLower[23]);
        QVERIFY(!image.RelayRestrictLower[1]);
        QVERIFY(image.RelayRestrictRaise[9] && image.RelayRestrictRaise[24]);
        QVERIFY(!image.RelayRestrictRaise[0]);

        // One group's byte covers channels 8g to 8g+7: group 1 with 0xff and 0x00 sets lower and
        // clears raise for channels 8 to 15.
        RelayOperation::ProcessRelayRestrictions(image, QByteArray("\xff"), QByteArray("\x00", 1), 1);
        for (int c = 8; c < 16; ++c)
            QVERIFY(image.RelayRestrictLower[size_t(c)] && !image.RelayRestrictRaise[size_t(c)]);
        QVERIFY(image.RelayRestrictLower[0]); // other groups untouched

        // Wrong lengths for all groups, an unknown group or an empty text change nothing.
        const EEPromImage before = image;
        // Group 255 needs four bytes, groups run from 0 to 3, and empty lower text is refused even
        // beside a valid raise byte.
        RelayOperation::ProcessRelayRestrictions(image, QByteArray(3, '\xff'), QByteArray(4, '\xff'), 255);
        RelayOperation::ProcessRelayRestrictions(image, QByteArray(1, '\xff'), QByteArray(1, '\xff'), 4);
        RelayOperation::ProcessRelayRestrictions(image, QByteArray(), QByteArray(1, '\xff'), 0);
        QVERIFY(image.RelayRestrictLower == before.RelayRestrictLower);
        QVERIFY(image.RelayRestrictRaise == before.RelayRestrictRaise);
    }
};

KORVO_TEST(RelayOperationTest)
#include "tst_relayoperation.moc"
