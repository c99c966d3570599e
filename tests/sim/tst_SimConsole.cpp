/*
 * Drives a simulated unit through its text console and checks both the console's reply and what
 * the command did to the unit. Desk builds one unit with factory settings, a line over that unit
 * and a console over both. A command line goes in through SimConsole::execute. Its effect is read
 * back from the unit's memory, channels and alarms, or by sending request bodies straight to
 * SimUnit::handle. Console channel numbers count from 1, while the unit's own accessors count from
 * 0.
 */
#include "KorvoCommands.h"
#include "SimConsole.h"
#include "SimOptions.h"
#include "SimRequest.h"
#include "SimUnit.h"
#include "TestRegistry.h"
#include "UnitLine.h"

#include <QSignalSpy>
#include <QTest>

using namespace KorvoCmd;
using SimRequest::MasterCode;
using SimRequest::factory;

namespace {

struct Desk
{
    Desk()
        : unit(UnitVariant::korvo(), factory(), 5)
        , line(unit, {})
        , console(unit, line)
    {
    }
    QByteArray ask(const QByteArray &code, quint8 command)
    {
        // Skips the line and the framing: the body goes straight to the unit with the second
        // argument true, and only the answer body is kept.
        return unit.handle(SimRequest::body(code, command), true).body;
    }

    SimUnit unit;
    UnitLine line;
    SimConsole console;
};

} // namespace

class TestSimConsole : public QObject
{
    Q_OBJECT
private slots:
    void refusesWhatItCannotDo_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("unknown") << QStringLiteral("explode");
        QTest::newRow("channel 0") << QStringLiteral("meter 0 5");
        QTest::newRow("channel past the unit") << QStringLiteral("meter 33 5");
        QTest::newRow("reading no number") << QStringLiteral("meter 1 lots");
        QTest::newRow("status word") << QStringLiteral("status 1 maybe");
        QTest::newRow("alarm type") << QStringLiteral("alarm 1 7");
        QTest::newRow("fault kind") << QStringLiteral("fault 74 late");
        QTest::newRow("fault count") << QStringLiteral("fault 74 t 0");
        QTest::newRow("fault command") << QStringLiteral("fault 256 t");
        QTest::newRow("poke byte") << QStringLiteral("poke ee 10 300");
        QTest::newRow("poke memory") << QStringLiteral("poke rom 10 1");
        // EEPROM holds 1024 bytes, so two bytes written from address 1023 would run to 1025.
        QTest::newRow("poke past the end") << QStringLiteral("poke ee 1023 1 2");
        QTest::newRow("code level") << QStringLiteral("code 4 abc");
        QTest::newRow("code length") << QStringLiteral("code 1 12345678901234567");
        QTest::newRow("wave without spec") << QStringLiteral("wave 1");
        QTest::newRow("wave spec") << QStringLiteral("wave 1 ramp:0:1:-5");
        QTest::newRow("schedule") << QStringLiteral("schedule 1 0:1");
        QTest::newRow("clear channel") << QStringLiteral("clear 40");
        QTest::newRow("random share") << QStringLiteral("fault random 101");
        QTest::newRow("power mode") << QStringLiteral("power later");
        QTest::newRow("modem word") << QStringLiteral("modem hello");
    }
    void refusesWhatItCannotDo()
    {
        QFETCH(QString, line);
        Desk d;
        // A refused command must leave no trace, so the whole EEPROM is copied before the command
        // and compared after it.
        const QByteArray eeprom = d.unit.memory().read(MemoryPlace::EEPROM, 0, UnitMemory::EEPROMSize);
        QVERIFY(d.console.execute(line).startsWith(QStringLiteral("error")));
        QCOMPARE(d.unit.memory().read(MemoryPlace::EEPROM, 0, UnitMemory::EEPROMSize), eeprom);
        QCOMPARE(d.ask(MasterCode, Ping), QByteArray("k"));  // no fault was queued either
    }

    void drivesTheUnit()
    {
        Desk d;
        QCOMPARE(d.console.execute(QStringLiteral("poke ee 66 0 0")), QStringLiteral("ok"));  // no validation time
        // Console channel 3 is the unit's index 2, just as console status 2 below lights led(1).
        QCOMPARE(d.console.execute(QStringLiteral("meter 3 5")), QStringLiteral("ok"));
        QCOMPARE(d.unit.channels().meter(2), 5.0f);
        QCOMPARE(d.unit.alarms().newCount(), 2);  // below both low limits at once
        d.unit.channels().advance(1);
        QCOMPARE(d.unit.channels().meter(2), 5.0f);  // pinned
        QCOMPARE(d.console.execute(QStringLiteral("status 2 on")), QStringLiteral("ok"));
        QVERIFY(d.unit.channels().led(1));
        QCOMPARE(d.console.execute(QStringLiteral("alarm 4 6")), QStringLiteral("ok"));
        // Two alarms are already stacked, so the new one is numbered 3; the next two bytes are the
        // 0-based channel 3 (console 4) and type 6.
        QCOMPARE(d.unit.alarms().newStackText().left(3), SimRequest::bytes({3, 3, 6}));

        QCOMPARE(d.console.execute(QStringLiteral("code 0 reader")), QStringLiteral("ok"));
        QCOMPARE(d.ask("reader", Ping), QByteArray("k"));
        // Giving the level without a code empties that code, so the same code is then refused with
        // 'p'.
        QCOMPARE(d.console.execute(QStringLiteral("code 0")), QStringLiteral("ok"));
        QCOMPARE(d.ask("reader", Ping), QByteArray("p"));

        // Faults are used in the order queued: the two silent any-command faults swallow
        // FirmwareVersion and the first Ping, the Ping letter fault then answers 'x' once, and the
        // fourth request is answered normally.
        QCOMPARE(d.console.execute(QStringLiteral("fault any silent 2")), QStringLiteral("ok"));
        QCOMPARE(d.console.execute(QStringLiteral("fault 74 x")), QStringLiteral("ok"));
        QVERIFY(d.ask(MasterCode, FirmwareVersion).isEmpty());
        QVERIFY(d.ask(MasterCode, Ping).isEmpty());
        QCOMPARE(d.ask(MasterCode, Ping), QByteArray("x"));
        QCOMPARE(d.ask(MasterCode, Ping), QByteArray("k"));

        QCOMPARE(d.console.execute(QStringLiteral("hwerror fan stalled")), QStringLiteral("ok"));
        QCOMPARE(d.ask(MasterCode, DownloadHardwareErrorLog), QByteArray("kfan stalled"));

        // With no mode word, power restarts the line.
        QCOMPARE(d.console.execute(QStringLiteral("power")), QStringLiteral("ok"));
        QCOMPARE(d.line.mode(), UnitLine::Mode::Restarting);

        // Quitting shows only as a quitRequested signal; the spy counts exactly one emission.
        QSignalSpy quit(&d.console, &SimConsole::quitRequested);
        d.console.execute(QStringLiteral("quit"));
        QCOMPARE(quit.size(), 1);
    }

    void demoScenarioRaisesAnAlarmThatClearsItself()
    {
        Desk d;
        // The console must accept every command in the demo scenario.
        for (const QString &command : SimOptions::scenario(QStringLiteral("demo")))
            QCOMPARE(d.console.execute(command), QStringLiteral("ok"));
        const auto meter3Alarmed = [&d] {
            const auto &stack = d.unit.alarms().newStack();
            return std::any_of(stack.cbegin(), stack.cend(), [](const UnitAlarms::Entry &e) { return e.channel == 2; });
        };
        bool raised = false;
        bool cleared = false;
        // Steps unit time one second at a time for up to 300 seconds. It stops once channel index
        // 2 (console meter 3) has had an alarm in the new stack and then lost it; raised stays
        // true once it has been seen.
        for (int second = 0; second < 300 && !cleared; ++second) {
            d.unit.elapse(1, true);
            raised = raised || meter3Alarmed();
            cleared = raised && !meter3Alarmed();
        }
        QVERIFY(raised);
        QVERIFY(cleared);
        // A scenario name the program does not know yields an empty list.
        QVERIFY(SimOptions::scenario(QStringLiteral("boring")).isEmpty());
    }
};

KORVO_TEST(TestSimConsole)
#include "tst_SimConsole.moc"
