/*
 * Tests UnitLine, which sits between a host's byte stream and a SimUnit: bytes go in through
 * receive, and everything the line answers comes out through its transmit signal. Bench owns a
 * unit and its line, gathers every transmitted byte into one buffer and can decode that buffer
 * back into frame bodies, so a test feeds bytes and compares what came back. The line also changes
 * state on its own timers: restarting, dialling, an idle loader and dropping a stalled frame. The
 * tests wait for those changes with the QTRY macros, which is why Bench shortens the timers.
 * Faults are queued on the unit before the request they should spoil.
 */
#include "FrameDecoder.h"
#include "FrameEncoder.h"
#include "KorvoCommands.h"
#include "SimRequest.h"
#include "SimUnit.h"
#include "TestRegistry.h"
#include "UnitLine.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace KorvoCmd;
using SimRequest::bytes;
using SimRequest::MasterCode;
using SimRequest::factory;

namespace {

// A unit and its line, with everything the line sends gathered up.
struct Bench
{
    // Members are initialised in declaration order, so unit, declared above line, already exists
    // when line is built from it. The default settings come from quick(), so timer waits end well
    // inside QTRY's limit.
    explicit Bench(UnitLine::Settings settings = quick())
        : unit(UnitVariant::korvo(), factory(), 3)
        , line(unit, settings)
    {
        // Appending keeps every piece of an answer that the line emits over several transmit
        // calls, as the split fault does.
        QObject::connect(&line, &UnitLine::transmit, [this](const QByteArray &b) { sent += b; });
    }

    // The restart, quiet and dial timers are set to 20 ms and the idle loader to 200 ms. All are
    // far below the five seconds QTRY_* waits by default, so timed transitions finish quickly.
    static UnitLine::Settings quick()
    {
        UnitLine::Settings s;
        s.restartMs = 20;
        s.quietMs = 20;
        s.dialMs = 20;
        s.loaderIdleMs = 200;
        return s;
    }

    // Sends one framed request and returns the bodies of the frames that came back.
    QList<QByteArray> request(quint8 command, const QByteArray &params = {})
    {
        // Cleared first, so the returned frames answer only this request and not bytes left over
        // from earlier steps.
        sent.clear();
        line.receive(SimRequest::frame(MasterCode, command, params));
        // Only what the line sent synchronously is decoded. An answer sent later by a timer is not
        // in the list, and tests that expect one read sent under QTRY instead.
        return frames();
    }
    QList<QByteArray> frames() const
    {
        // A new decoder on each call re-parses all of sent from its start, so frames() keeps no
        // state of its own. A frame still incomplete at the end of the buffer is simply not
        // reported.
        FrameDecoder d;
        QList<QByteArray> out;
        // A frame with a wrong checksum becomes a marker entry rather than disappearing, so a
        // corrupted answer can be told apart from no answer.
        for (char c : sent)
            if (d.push(c) == FrameDecoder::Event::Frame)
                out.append(d.checksumOk() ? d.body() : QByteArray("<bad checksum>"));
        return out;
    }
    QByteArray take()
    {
        // Returns raw bytes, including modem result strings and loader replies that are not
        // frames. The buffer is then emptied so the next check starts from nothing.
        const QByteArray out = sent;
        sent.clear();
        return out;
    }

    SimUnit unit;
    UnitLine line;
    QByteArray sent;
};

// Appends the byte that makes the 8-bit sum of the whole packet zero. For example, a head of 0x01
// 0x02 sums to 3, quint8(-3) is 253, and 3 + 253 = 256 wraps to 0.
QByteArray loaderPacket(QByteArray head)
{
    quint8 sum = 0;
    // Each byte is made unsigned before it is added, so bytes above 0x7F add their unsigned value,
    // and every step truncates the sum to 8 bits.
    for (char c : std::as_const(head))
        sum = quint8(sum + quint8(c));
    return head + char(quint8(-sum));
}

} // namespace

class TestUnitLine : public QObject
{
    Q_OBJECT
private slots:
    void answersFramedRequests()
    {
        Bench b;
        QCOMPARE(b.request(Ping), QList<QByteArray>{"k"});
        // A request split over several reads is one request.
        const QByteArray wire = SimRequest::frame(MasterCode, FirmwareVersion);
        b.take();
        b.line.receive(wire.left(3));
        // Three bytes of the frame alone must produce nothing; the answer comes only once the rest
        // of the frame arrives.
        QVERIFY(b.take().isEmpty());
        b.line.receive(wire.mid(3));
        QCOMPARE(b.frames(), QList<QByteArray>{"k2.05"});
        b.unit.faults().add(Ping, {FaultPlan::Kind::Corrupt, 0}, 1);
        // The corrupt fault spoils the answer's checksum, which frames() reports as its marker
        // string.
        QCOMPARE(b.request(Ping), QList<QByteArray>{"<bad checksum>"});
    }

    void dropsStalledFrame()
    {
        Bench b;
        // A request cut short by a program that gave up must not swallow the next request.
        b.line.receive(QByteArray::fromHex("c034303631"));
        // The bytes just received open a frame without finishing it, so the line holds a partial
        // frame until its own timer throws it away.
        QVERIFY(b.line.midFrame());
        // QTRY polls until that timer has dropped the partial frame, and only then is the Ping
        // sent.
        QTRY_VERIFY(!b.line.midFrame());
        QCOMPARE(b.request(Ping), QList<QByteArray>{"k"});
    }

    void survivesLineNoise()
    {
        // The same noise is tried twice. With the modem on, the line starts in command mode, so
        // the noise first meets the line there instead of the frame decoder.
        for (bool modem : {false, true}) {
            UnitLine::Settings s = Bench::quick();
            s.modem = modem;
            Bench b(s);
            // A fixed seed gives the same 20000 bytes on every run, so a failure can be
            // reproduced.
            QRandomGenerator random(11);
            QByteArray noise;
            // Plenty of flags and escapes among the noise, to hit every state of the decoder.
            for (int i = 0; i < 20000; ++i) {
                // With r from 0 to 7, one draw in eight gives 0xC0 and one in eight gives 0xDB.
                // The other six draws give any byte from 0 to 255.
                const quint32 r = random.bounded(8);
                noise.append(r == 0 ? char(0xC0) : r == 1 ? char(0xDB) : char(random.bounded(256)));
            }
            b.line.receive(noise);
            // Whatever frame the noise left open must be dropped by the timer before the request
            // below is sent.
            QTRY_VERIFY(!b.line.midFrame());
            if (modem) {
                // The leading carriage return ends whatever command line the noise left half
                // typed, so the dial command starts on a clean line.
                b.line.receive("\rATDT1\r");
                QTRY_COMPARE(b.line.mode(), UnitLine::Mode::Data);
            }
            QCOMPARE(b.request(Ping), QList<QByteArray>{"k"});
        }
    }

    void restartsAfterReboot()
    {
        Bench b;
        // The reboot is acknowledged before the line goes quiet to restart.
        QCOMPARE(b.request(Reboot), QList<QByteArray>{"k"});
        QCOMPARE(b.line.mode(), UnitLine::Mode::Restarting);
        // While the line is restarting, a request gets no answer at all, not even an error frame.
        QVERIFY(b.request(Ping).isEmpty());
        // The line returns to data mode by itself once its restart timer, 20 ms in quick(), runs
        // out.
        QTRY_COMPARE(b.line.mode(), UnitLine::Mode::Data);
        QCOMPARE(b.request(Ping), QList<QByteArray>{"k"});
    }

    void factoryResetRestoresDefaultSpeed()
    {
        Bench b;
        QSignalSpy baud(&b.line, &UnitLine::baudChanged);
        QCOMPARE(b.request(EEPROMWrite, bytes({1, 106, 0, 0})), QList<QByteArray>{"k"});
        QCOMPARE(b.request(FactoryReset), QList<QByteArray>{"k"});
        // Exactly one baudChanged carrying 38400, and EEPROM byte 106 back at 5. The reset
        // restores both the live speed and the stored setting that the write above had changed.
        QCOMPARE(baud.size(), 1);
        QCOMPARE(baud.at(0).at(0).toInt(), 38400);
        QCOMPARE(b.unit.memory().byte({MemoryPlace::EEPROM, 106}), quint8(5));
    }

    void confirmsNewSpeed()
    {
        Bench b;
        QSignalSpy baud(&b.line, &UnitLine::baudChanged);
        b.line.receive("U");
        QVERIFY(b.take().isEmpty());  // speed not cleared: the byte means nothing
        QCOMPARE(b.request(EEPROMWrite, bytes({1, 106, 0, 0xFF})), QList<QByteArray>{"k"});
        b.sent.clear();
        // With the setting cleared by the 0xFF write above, the line takes its speed from the
        // host. A 'U' heard at 9600 is echoed, announced once through baudChanged and stored in
        // EEPROM byte 106.
        b.line.setLineBaud(9600);
        b.line.receive("U");
        QCOMPARE(b.take(), QByteArray("U"));
        QCOMPARE(baud.size(), 1);
        QCOMPARE(baud.at(0).at(0).toInt(), 9600);
        QCOMPARE(b.unit.memory().byte({MemoryPlace::EEPROM, 106}), quint8(3));
    }

    void recordsSoundPage()
    {
        Bench b;
        // The first two parameter bytes are a big-endian length, here 4, and the last picks page
        // 7. The line then switches to voice mode to take that many raw bytes.
        QCOMPARE(b.request(WriteVoiceData, bytes({0, 4, 0, 7})), QList<QByteArray>{"k"});
        QCOMPARE(b.line.mode(), UnitLine::Mode::Voice);
        b.take();
        // Raw sound bytes may look like frame flags; they are data here.
        b.line.receive(QByteArray::fromHex("c0db"));
        // Only two of the four bytes are in, so there is no answer yet.
        QVERIFY(b.take().isEmpty());
        b.line.receive(QByteArray::fromHex("01fe"));
        // The fourth byte completes the page and brings one frame back at once.
        QCOMPARE(b.frames(), QList<QByteArray>{"ky"});
        QCOMPARE(b.unit.voicePage(7), QByteArray::fromHex("c0db01fe"));
        // The request asks for 2 * 256 + 17 = 529 bytes, one past the 528-byte limit, so it is
        // refused with an "x" frame.
        QCOMPARE(b.request(WriteVoiceData, bytes({2, 17, 0, 7})), QList<QByteArray>{"x"});  // over 528
    }

    void dialsThroughModem()
    {
        UnitLine::Settings s = Bench::quick();
        s.modem = true;
        s.answeringNumber = "555-0100";
        Bench b(s);
        QCOMPARE(b.line.mode(), UnitLine::Mode::Command);
        b.line.receive(SimRequest::frame(MasterCode, Ping));  // no carrier: nobody hears it
        QVERIFY(!b.take().contains("k"));

        b.line.receive("AT&F\r");
        // AT&F is answered with a bare OK between CR LF pairs.
        QVERIFY(b.take().contains("\r\nOK\r\n"));
        b.line.receive("ATDT 5550199\r");
        // Once spaces and the hyphen are set aside, these digits differ from the answering number,
        // so the call fails at once with NO CARRIER.
        QVERIFY(b.take().contains("NO CARRIER"));
        // These digits match the answering number once its hyphen and the space after ATDT are set
        // aside.
        b.line.receive("ATDT 5550100\r");
        // Connecting takes dialMs, so the mode is awaited rather than read at once.
        QTRY_COMPARE(b.line.mode(), UnitLine::Mode::Data);
        QVERIFY(b.take().contains("CONNECT"));
        // In data mode, framed requests reach the unit again.
        QCOMPARE(b.request(Ping), QList<QByteArray>{"k"});

        // Even in data mode the hang-up command is acted on at once, returning to command mode
        // without waiting for a timer.
        b.line.receive("ATH0\r");
        QCOMPARE(b.line.mode(), UnitLine::Mode::Command);
        QVERIFY(b.take().contains("OK"));

        // Told so, the next call meets a busy line; a call that is up can lose its carrier.
        b.line.setDialOutcome(ModemDialogue::Outcome::Busy);
        // BUSY arrives only after the dial delay, hence the wait on sent below; the line stays in
        // command mode.
        b.line.receive("ATDT 5550100\r");
        QTRY_VERIFY(b.sent.contains("\r\nBUSY\r\n"));
        QCOMPARE(b.line.mode(), UnitLine::Mode::Command);
        b.line.setDialOutcome(ModemDialogue::Outcome::Connect);
        b.take();
        b.line.receive("ATDT 5550100\r");
        // A connected call reports its speed in the result string.
        QTRY_VERIFY(b.sent.contains("\r\nCONNECT 9600\r\n"));
        QCOMPARE(b.line.mode(), UnitLine::Mode::Data);
        b.take();
        b.line.dropCarrier();
        // Dropping the carrier is reported synchronously and ends data mode.
        QCOMPARE(b.take(), QByteArray("\r\nNO CARRIER\r\n"));
        QCOMPARE(b.line.mode(), UnitLine::Mode::Command);
        QVERIFY(!b.request(Ping).contains("k"));  // only the modem hears it now
    }

    void modemRefusesOverlongCommand()
    {
        ModemDialogue modem;
        QByteArray reply;
        for (char c : QByteArray("AT") + QByteArray(ModemDialogue::MaxLine + 5, 'S') + '\r')
            reply += modem.command(c);
        // "AT" plus MaxLine + 5 letters overruns the command-line limit, so the carriage return
        // brings ERROR instead of a result.
        QVERIFY(reply.endsWith("\r\nERROR\r\n"));
        reply.clear();
        for (char c : QByteArray("ATE0\rAT\r"))
            reply += modem.command(c);
        // Two OKs in a row show that the overlong line left nothing in the modem's buffer to spoil
        // the next commands.
        QVERIFY(reply.endsWith("\r\nOK\r\n\r\nOK\r\n"));
    }

    void flashesThroughLoader()
    {
        Bench b;
        QCOMPARE(b.request(EnterFirmwareLoader), QList<QByteArray>{"k"});
        QCOMPARE(b.line.mode(), UnitLine::Mode::Loader);
        b.sent.clear();
        // The one-byte greeting is answered with a plain "OK", not a frame.
        b.line.receive(QByteArray(1, char(0xC1)));
        QCOMPARE(b.take(), QByteArray("OK"));

        // The head holds a kind of 0, the big-endian address 0x0100 and a count of 64, followed by
        // the 64 data bytes 0 to 63. The check against flash at 0x100 confirms where they land.
        QByteArray block = bytes({0, 0x01, 0x00, 64});
        for (int i = 0; i < 64; ++i)
            block.append(char(i));
        b.line.receive(loaderPacket(block));
        QCOMPARE(b.take(), QByteArray("K"));
        QCOMPARE(b.line.loader().flash().mid(0x100, 3), bytes({0, 1, 2}));

        QByteArray broken = loaderPacket(bytes({128, 0x30, 0x00, 1, 0x0F}));
        // Index 4 is the data byte. Changing 0x0F to 0x0E after the checksum was made leaves the
        // packet sum at 255 instead of 0, so the packet is answered "E" and nothing is written.
        broken[4] = 0x0E;
        b.line.receive(broken);
        QCOMPARE(b.take(), QByteArray("E"));
        b.line.receive(loaderPacket(bytes({128, 0x30, 0x00, 1, 0x0F})));
        QCOMPARE(b.take(), QByteArray("K"));
        // The fuse holds the 0x0F of the accepted packet, not the 0x0E of the rejected one.
        QCOMPARE(b.line.loader().fuses().value(0x3000), quint8(0x0F));

        QCOMPARE(b.unit.memory().byte({MemoryPlace::EEPROM, 10}), quint8(2));
        // Byte 10 is moved away from 2 before the finishing packet, so the check after it shows
        // that the finish put the value back.
        b.unit.memory().setByte({MemoryPlace::EEPROM, 10}, 0, 9);
        b.line.receive(loaderPacket(bytes({64, 93, 255, 0})));
        // The finishing packet gets no reply, and the line goes straight to restarting.
        QVERIFY(b.take().isEmpty());
        QCOMPARE(b.line.mode(), UnitLine::Mode::Restarting);
        QCOMPARE(b.unit.memory().byte({MemoryPlace::EEPROM, 93}), quint8(255));
        QCOMPARE(b.unit.memory().byte({MemoryPlace::EEPROM, 10}), quint8(2));  // settings erased
        QTRY_COMPARE(b.line.mode(), UnitLine::Mode::Data);
        QCOMPARE(b.request(Ping), QList<QByteArray>{"k"});  // access code kept
        // The image left its version bytes erased: it counts as the next minor version.
        QCOMPARE(b.request(FirmwareVersion), QList<QByteArray>{"k2.06"});
        // The flashed block and the fuse carry over into the unit's own flash and fuses after the
        // restart.
        QCOMPARE(b.unit.flash().mid(0x100, 3), bytes({0, 1, 2}));
        QCOMPARE(b.unit.fuses().value(0x3000), quint8(0x0F));
    }

    void recoveryLeavesOnlyTheLoader()
    {
        Bench b;
        // powerCycle(true) leaves the unit in recovery, where framed requests go unanswered but
        // the loader greeting is still answered.
        b.line.powerCycle(true);
        QVERIFY(b.line.inRecovery());
        QVERIFY(b.request(Ping).isEmpty());
        b.line.receive(QByteArray(1, char(0xC1)));
        QCOMPARE(b.take(), QByteArray("OK"));
        // A loader left alone stays in recovery: the unit still has no working program.
        QTRY_COMPARE(b.line.mode(), UnitLine::Mode::Restarting);
        QVERIFY(b.line.inRecovery());
        QVERIFY(b.request(Ping).isEmpty());

        b.line.receive(QByteArray(1, char(0xC1)));
        QCOMPARE(b.take(), QByteArray("OK"));
        b.line.receive(loaderPacket(bytes({0, 0xFF, 0xFE, 2, 3, 16})));  // version 3.16 at the end
        QCOMPARE(b.take(), QByteArray("K"));
        // The finishing packet ends recovery at once, before the restart has run its course.
        b.line.receive(loaderPacket(bytes({64, 93, 0, 0})));
        QVERIFY(!b.line.inRecovery());
        QTRY_COMPARE(b.line.mode(), UnitLine::Mode::Data);
        // The two bytes written at 0xFFFE are what the unit now reports as its version.
        QCOMPARE(b.request(FirmwareVersion), QList<QByteArray>{"k3.16"});
    }

    void deliversAnswersBadlyWhenAsked()
    {
        Bench b;
        // The framed answer Ping should give, kept for byte-for-byte comparison.
        const QByteArray whole = FrameEncoder::encode("k");
        b.unit.faults().add(Ping, *FaultPlan::parse(QStringLiteral("split")), 1);
        b.line.receive(SimRequest::frame(MasterCode, Ping));
        // A split answer sends its first half at once and the rest later from a timer.
        QCOMPARE(b.take(), whole.left(whole.size() / 2));
        QTRY_COMPARE(b.sent, whole.mid(whole.size() / 2));
        b.sent.clear();

        b.unit.faults().add(Ping, *FaultPlan::parse(QStringLiteral("delay:50")), 1);
        b.line.receive(SimRequest::frame(MasterCode, Ping));
        // A delayed answer sends nothing synchronously; the whole frame turns up after 50 ms.
        QVERIFY(b.sent.isEmpty());
        QTRY_COMPARE(b.sent, whole);

        b.unit.faults().add(Ping, *FaultPlan::parse(QStringLiteral("garbage")), 1);
        QCOMPARE(b.request(Ping), QList<QByteArray>{"k"});
        // Garbage goes out ahead of the frame, so sent no longer starts with 0xC0. The decoder
        // still finds the answer at the end.
        QVERIFY(!b.sent.startsWith(char(0xC0)));
        QVERIFY(b.sent.endsWith(whole));

        QSignalSpy closed(&b.line, &UnitLine::closeRequested);
        b.unit.faults().add(Ping, *FaultPlan::parse(QStringLiteral("close")), 1);
        // A close fault answers nothing and asks exactly once for the connection to be closed.
        QVERIFY(b.request(Ping).isEmpty());
        QCOMPARE(closed.size(), 1);
    }

    void loaderAnswersAfterPowerCycle()
    {
        Bench b;
        b.line.powerCycle();
        // Right after a plain power cycle the greeting is answered and puts the line in loader
        // mode. Without recovery, a loader that times out ends in data mode instead of restarting
        // again.
        b.line.receive(QByteArray(1, char(0xC1)));
        QCOMPARE(b.take(), QByteArray("OK"));
        QCOMPARE(b.line.mode(), UnitLine::Mode::Loader);
        // A loader that hears nothing more gives up and restarts the unit.
        QTRY_COMPARE(b.line.mode(), UnitLine::Mode::Data);
    }
};

KORVO_TEST(TestUnitLine)
#include "tst_UnitLine.moc"
