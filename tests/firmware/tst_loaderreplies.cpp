#include "FirmwareSession.h"
#include "HexImage.h"
#include "HexText.h"
#include "IvqSerialComm.h"
#include "LinkPacket.h"
#include "Program.h"
#include "PtyPeer.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QTest>

using namespace HexText;

// The loader's replies as the updater reads them, from a scripted unit on a pseudo-terminal:
// the greeting must be exactly "OK", while any reply holding a K in either case acknowledges a
// packet.
class LoaderRepliesTest : public QObject
{
    Q_OBJECT

    // A unit that enters its loader on any request, greets with `greeting` (after leaving the
    // first `silent` greetings unanswered, as a unit still starting up) and acknowledges every
    // flash and fuse packet with `ack`.
    struct ScriptedLoader
    {
        PtyPeer peer;
        bool inLoader = false;
        bool greeted = false;
        QByteArray packet;
        QList<QByteArray> packets;

        int silent = 0;
        int greetings = 0;

        ScriptedLoader(const QByteArray &greeting, const QByteArray &ack, int silentGreetings)
            : silent(silentGreetings)
        {
            peer.setReply([this](const QByteArray &) {
                if (inLoader)
                    return QByteArray();
                inLoader = true;
                return LinkPacket::encode("k");
            });
            peer.setRawReply([this, greeting, ack](const QByteArray &bytes) {
                QByteArray reply;
                if (!inLoader)
                    return reply;
                for (char b : bytes) {
                    if (!greeted) {
                        if (quint8(b) == FirmwareSession::Greeting && ++greetings > silent) {
                            greeted = greeting == "OK";
                            reply += greeting;
                        }
                        continue;
                    }
                    packet.append(b);
                    const quint8 space = quint8(packet.at(0));
                    const int length = space == 0 ? 69 : space == 128 ? 6 : 5;
                    if (packet.size() < length)
                        continue;
                    packets << packet;
                    packet.clear();
                    if (space != 64)
                        reply += ack;
                }
                return reply;
            });
        }
    };

    static std::vector<HexRow> rows()
    {
        QString error;
        return *HexImage::parse(row(0, 16, 'a') + row(0x40, 16, 'b') + space(0x30) + record(0, 0, "\x01") + end(),
                                error);
    }

private slots:
    void replies_data()
    {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<QByteArray>("ack");
        QTest::addColumn<bool>("flashed");
        QTest::addColumn<int>("packets");
        QTest::addColumn<int>("silent");
        QTest::newRow("OK, then k") << QByteArray("OK") << QByteArray("k") << true << 4 << 0;
        QTest::newRow("ok is no greeting") << QByteArray("ok") << QByteArray("K") << false << 0 << 0;
        QTest::newRow("E refuses a block") << QByteArray("OK") << QByteArray("E") << false << 1 << 0;
        QTest::newRow("greeted until it starts") << QByteArray("OK") << QByteArray("K") << true << 4 << 3;
    }
    void replies()
    {
        QFETCH(QByteArray, greeting);
        QFETCH(QByteArray, ack);
        QFETCH(bool, flashed);
        QFETCH(int, packets);
        QFETCH(int, silent);
        TempHome home;
        ScriptedLoader unit(greeting, ack, silent);
        QVERIFY(unit.peer.mapAsPort(home.program->portMapDirectory(), 3));
        FirmwareSession session(*home.program);
        session.setPassword("40617395");
        QVERIFY(session.link().testConnect(3));

        QCOMPARE(session.DoFWUpload(rows()), flashed);
        QTRY_COMPARE(unit.packets.size(), packets);
        // One greeting at a time: none after the loader has answered.
        QCOMPARE(unit.greetings, silent + 1);
        if (!flashed)
            QVERIFY(home.dialogs.count("message") + home.dialogs.count("question") > 0);
        if (greeting == "ok")
            QCOMPARE(home.dialogs.lastText(), QStringLiteral("Unit is not ready.  Retry?"));
        if (ack == "E")
            QCOMPARE(home.dialogs.lastText(), QStringLiteral("Flash Data Error."));
    }
};

KORVO_TEST(LoaderRepliesTest)
#include "tst_loaderreplies.moc"
