/*
 * Exercises the unit's outside connections: the TCP adapter link, the local-socket control
 * channel, and the waveforms and status schedules that move channels along with unit time. The
 * control channel takes one JSON object per line and answers each with one line. Frames coming
 * back are decoded with frames(), which keeps only bodies with a good checksum. Control requests
 * go through Controller, which waits for one newline-terminated reply per request. Control
 * arguments count channels from 1, while the dumped arrays count from 0.
 */
#include "ControlServer.h"
#include "FrameDecoder.h"
#include "KorvoCommands.h"
#include "SimConsole.h"
#include "SimRequest.h"
#include "SimUnit.h"
#include "TcpLink.h"
#include "TestRegistry.h"
#include "UnitLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace KorvoCmd;
using SimRequest::bytes;
using SimRequest::MasterCode;
using SimRequest::factory;

namespace {

// The bodies of the good frames in `bytes`.
QList<QByteArray> frames(const QByteArray &bytes)
{
    // A fresh decoder on each call, so the QTRY loops below re-run it over the whole buffer
    // gathered so far.
    FrameDecoder d;
    QList<QByteArray> out;
    for (char c : bytes)
        if (d.push(c) == FrameDecoder::Event::Frame && d.checksumOk())
            out.append(d.body());
    return out;
}

// A client of the control channel.
struct Controller
{
    explicit Controller(const QString &path)
    {
        socket.connectToServer(path);
        // Replies are appended as they arrive, because one reply may come in over several reads.
        QObject::connect(&socket, &QLocalSocket::readyRead, [this] { received += socket.readAll(); });
    }
    QJsonObject ask(const QByteArray &line)
    {
        // Cleared first, so that the newline test below sees only the answer to this request.
        received.clear();
        socket.write(line + '\n');
        // A request left unanswered after 5 s yields an empty object, so the caller's value checks
        // fail instead of hanging.
        if (!QTest::qWaitFor([this] { return received.endsWith('\n'); }, 5000))
            return {};
        return QJsonDocument::fromJson(received).object();
    }
    QLocalSocket socket;
    QByteArray received;
};

} // namespace

class TestSimLinks : public QObject
{
    Q_OBJECT
private slots:
    void tcpGreetsThenSpeaksFrames()
    {
        SimUnit unit(UnitVariant::korvo(), factory(), 1);
        TcpLink link(unit, {});
        QString error;
        // Port 0 lets the system choose a free port, which is read back with port().
        QVERIFY2(link.listen(0, &error), qPrintable(error));
        QTcpSocket socket;
        QByteArray received;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, link.port());
        // Every connection is greeted with these three bytes before any frame.
        QTRY_COMPARE(received, bytes({255, 253, 3}));
        received.clear();
        socket.write(bytes({255, 251, 3}));  // the client's WILL SUPPRESS-GO-AHEAD is line noise to the unit
        socket.write(SimRequest::frame(MasterCode, FirmwareVersion));
        QTRY_COMPARE(frames(received), QList<QByteArray>{"k2.05"});

        // A second adapter connection reaches the same unit.
        QTcpSocket second;
        QByteArray more;
        QObject::connect(&second, &QTcpSocket::readyRead, [&] { more += second.readAll(); });
        second.connectToHost(QHostAddress::LocalHost, link.port());
        QTRY_COMPARE(more, bytes({255, 253, 3}));
        // The parameters are a count, the address low byte, the address high byte, then the data:
        // here one byte, 7, at address 10.
        second.write(SimRequest::frame(MasterCode, EEPROMWrite, bytes({1, 10, 0, 7})));
        QTRY_COMPARE(frames(more), QList<QByteArray>{"k"});
        QCOMPARE(unit.memory().byte({MemoryPlace::EEPROM, 10}), quint8(7));
    }

    void controlChannelDrivesAndDumpsTheUnit()
    {
        SimUnit unit(UnitVariant::korvo(), factory(), 1);
        UnitLine line(unit, {});
        SimConsole console(unit, line);
        ControlServer server(console, unit, line);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("control"));
        QString error;
        QVERIFY2(server.listen(path, &error), qPrintable(error));
        Controller c(path);

        // Control meter 2 appears as dumped channel index 1, and wave 3 as index 2.
        QCOMPARE(c.ask(R"({"cmd":"meter","args":[2,61.5]})").value(QStringLiteral("ok")).toBool(), true);
        QCOMPARE(c.ask(R"({"cmd":"wave","args":[3,"const:12"]})").value(QStringLiteral("reply")).toString(),
                 QStringLiteral("ok"));
        QCOMPARE(c.ask(R"({"cmd":"alarm","args":[5,4]})").value(QStringLiteral("ok")).toBool(), true);
        QCOMPARE(c.ask(R"({"cmd":"poke","args":["see",2330,1,2]})").value(QStringLiteral("ok")).toBool(), true);
        // The voice page and the relay are set on the unit directly, so the dump is seen to
        // include state that did not come over the control channel.
        unit.storeVoicePage(7, "\x01\x02");
        // Relay index 6 with action 60 sets the lower side, which is dumped as channels[6].lower.
        unit.handle(SimRequest::body(MasterCode, LowerRelay, bytes({6, 60})), true);

        const QJsonObject state = c.ask(R"({"cmd":"dump"})").value(QStringLiteral("state")).toObject();
        // Memories are dumped as hex, two characters per byte: 1024 EEPROM bytes and 32768 SEEPROM
        // bytes.
        QCOMPARE(state.value(QStringLiteral("eeprom")).toString().size(), 2 * 1024);
        QCOMPARE(state.value(QStringLiteral("seeprom")).toString().size(), 2 * 32768);
        QVERIFY(state.value(QStringLiteral("eventArea")).toString().startsWith(QStringLiteral("0102")));
        QCOMPARE(state.value(QStringLiteral("firmware")).toString(), QStringLiteral("2.05"));
        const QJsonArray channels = state.value(QStringLiteral("channels")).toArray();
        QCOMPARE(channels.at(1).toObject().value(QStringLiteral("meter")).toDouble(), 61.5);
        QCOMPARE(channels.at(2).toObject().value(QStringLiteral("wave")).toString(), QStringLiteral("const:12"));
        QCOMPARE(channels.at(6).toObject().value(QStringLiteral("lower")).toBool(), true);
        // The alarm asked for on control channel 5 is dumped with the 0-based channel 4 and type
        // 4.
        const QJsonObject alarm = state.value(QStringLiteral("newStack")).toArray().at(0).toObject();
        QCOMPARE(alarm.value(QStringLiteral("channel")).toInt(), 4);
        QCOMPARE(alarm.value(QStringLiteral("type")).toInt(), 4);
        QCOMPARE(state.value(QStringLiteral("voicePages")).toObject().value(QStringLiteral("7")).toString(),
                 QStringLiteral("0102"));

        QCOMPARE(c.ask(R"({"cmd":"power","args":["recovery"]})").value(QStringLiteral("ok")).toBool(), true);
        QVERIFY(line.inRecovery());

        // Whatever arrives, the channel answers with a refusal and goes on.
        for (const QByteArray &bad : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray(R"({"args":[1]})"),
                                     QByteArray(R"({"cmd":"meter","args":[[1]]})"),
                                     QByteArray(R"({"cmd":"meter","args":[99,1]})"),
                                     QByteArray(R"({"cmd":"wave","args":[1,"sine:1:2:0"]})"),
                                     QByteArray(R"({"cmd":"fly"})")}) {
            // The inputs are text that is not JSON, a JSON array, a request with no cmd, a
            // nested-array argument, a channel out of range, a sine whose last field is 0 and an
            // unknown command. Each must get an explicit ok:false, and the connection must stay
            // usable for the next request.
            const QJsonObject answer = c.ask(bad);
            QVERIFY2(answer.contains(QStringLiteral("ok")) && !answer.value(QStringLiteral("ok")).toBool(), bad.constData());
        }
        // clear empties the new alarm stack, including the alarm raised above.
        QCOMPARE(c.ask(R"({"cmd":"clear"})").value(QStringLiteral("ok")).toBool(), true);
        QCOMPARE(unit.alarms().newCount(), 0);
    }

    void waveformsAndSchedulesFollowUnitTime()
    {
        SimUnit unit(UnitVariant::korvo(), factory(), 1);
        QString error;
        // At 2.5 s the ramp reads 25, which is 100 × 2.5 / 10.
        unit.channels().setWaveform(0, *Waveform::parse(QStringLiteral("ramp:0:100:10"), &error));
        // The check below expects 50 + 50 × sin(2π × t / 8) at t = 2.5 s, within 0.01.
        unit.channels().setWaveform(1, *Waveform::parse(QStringLiteral("sine:0:100:8"), &error));
        // 3:1 leaves the LED on at 2.5 s and off at 3.5 s: three seconds on, then one off, in
        // every four.
        unit.channels().setSchedule(0, StatusSchedule::parse(QStringLiteral("3:1"), &error));
        unit.channels().advance(2.5);
        QCOMPARE(unit.channels().meter(0), 25.0f);
        QVERIFY(qAbs(unit.channels().meter(1) - 50.0f - 50.0f * float(std::sin(2 * M_PI * 2.5 / 8))) < 0.01f);
        QVERIFY(unit.channels().led(0));
        unit.channels().advance(1);
        QVERIFY(!unit.channels().led(0));  // off for the fourth second of every four
        // Setting the input by hand ends the schedule. At 7 s the schedule would be in its off
        // second (7 mod 4 = 3), yet the LED stays on.
        unit.channels().setStatusInput(0, true);
        unit.channels().advance(3.5);
        QVERIFY(unit.channels().led(0));  // set by hand: the schedule has ended

        // Refused: too few fields, a last field of 0, a non-numeric or NaN value, an unknown
        // shape, and const with two values.
        for (const char *bad : {"ramp:0:1", "sine:0:1:0", "const:x", "wobble", "const:1:2", "ramp:0:1:nan"})
            QVERIFY2(!Waveform::parse(QLatin1String(bad), &error), bad);
        // Refused schedules: a single number, a first field of 0, a negative field, non-numeric
        // fields, and three fields.
        for (const char *bad : {"1", "0:1", "1:-1", "a:b", "1:2:3"})
            QVERIFY2(!StatusSchedule::parse(QLatin1String(bad), &error), bad);
    }
};

KORVO_TEST(TestSimLinks)
#include "tst_SimLinks.moc"
