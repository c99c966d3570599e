/*
 * Tests a SimUnit on its own: request bodies go straight to SimUnit::handle, with no framing or
 * line. Each test checks the one-letter status that starts the answer and the effects on memory,
 * channels, alarms, clock, faults and the state file. Fixture gives every access level a code, so
 * access can be tried level by level. The status letters seen here are 'k' when done, 'p' for an
 * empty or unknown code, 'l' for a level too low or a barred relay, 'c' for an unknown command,
 * 'n' for too few parameters, 'x' for a refused parameter, and 's' when handle gets false. Memory
 * addresses in parameters go low byte first.
 */
#include "KorvoCommands.h"
#include "SimRequest.h"
#include "SimUnit.h"
#include "TestRegistry.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace KorvoCmd;
using SimRequest::bytes;
using SimRequest::MasterCode;
using SimRequest::factory;

namespace {

// A unit with a code for every level: "reader", "controller", "admin" and the Master code.
struct Fixture
{
    explicit Fixture(const UnitVariant &variant = UnitVariant::korvo(), int expansions = 0)
        : unit(variant, factory(expansions), 7)
    {
        FactoryImage::setComputerCode(unit.memory(), 0, QStringLiteral("reader"));
        FactoryImage::setComputerCode(unit.memory(), 1, QStringLiteral("controller"));
        FactoryImage::setComputerCode(unit.memory(), 2, QStringLiteral("admin"));
    }

    QByteArray ask(const QByteArray &code, quint8 command, const QByteArray &params = {})
    {
        return unit.handle(SimRequest::body(code, command, params), true).body;
    }
    QByteArray master(quint8 command, const QByteArray &params = {}) { return ask(MasterCode, command, params); }
    // The unit's alarm validation timer, in seconds.
    void validation(int seconds)
    {
        // Stored low byte first, so 30 s would be the bytes 0x1E 0x00.
        unit.memory().write(MemoryPlace::EEPROM, unit.memory().variant().alarmValidationTimer.address,
                            QByteArray().append(char(seconds & 0xFF)).append(char(seconds >> 8)));
    }
    QList<QByteArray> poll(int group)
    {
        const QByteArray answer = master(ReadMeters, bytes({group}));
        // Fields are split at commas, so a binary field byte equal to ',' would split the answer
        // wrongly; the counter test below keeps the alarm counter off that value. A status other
        // than 'k' gives an empty list.
        return answer.startsWith('k') ? answer.mid(1).split(',') : QList<QByteArray>{};
    }

    SimUnit unit;
};

} // namespace

class TestSimUnit : public QObject
{
    Q_OBJECT
private slots:
    void checksAccessBeforeCommand_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("no code opens nothing") << QByteArray() << int(Ping) << QByteArray() << QByteArray("p");
        // This is the Master code without its last digit: codes must match in full.
        QTest::newRow("unknown code") << QByteArray("4061739") << int(Ping) << QByteArray() << QByteArray("p");
        QTest::newRow("reader pings") << QByteArray("reader") << int(Ping) << QByteArray() << QByteArray("k");
        QTest::newRow("reader may not operate relays")
            << QByteArray("reader") << int(RaiseRelay) << bytes({0, 60}) << QByteArray("l");
        QTest::newRow("controller operates relays")
            << QByteArray("controller") << int(RaiseRelay) << bytes({0, 60}) << QByteArray("k");
        QTest::newRow("controller may not write memory")
            << QByteArray("controller") << int(EEPROMWrite) << bytes({1, 10, 0, 3}) << QByteArray("l");
        // 17 bytes from 0x03B0 = 944, the first computer-code record.
        QTest::newRow("reader may not read access codes")
            << QByteArray("reader") << int(EEPROMRead) << bytes({17, 0xB0, 3}) << QByteArray("l");
        QTest::newRow("admin reads access codes")
            << QByteArray("admin") << int(EEPROMRead) << bytes({17, 0xB0, 3}) << QByteArray("k");
        // 0x03E3 = 995 = 944 + 3 × 17, the Master-level record; the records are 17 bytes each, in
        // level order.
        QTest::newRow("admin may not change the Master code")
            << QByteArray("admin") << int(EEPROMWrite) << QByteArray(bytes({17, 0xE3, 3}) + QByteArray(17, '\0'))
            << QByteArray("l");
        QTest::newRow("unknown command") << MasterCode << 99 << QByteArray() << QByteArray("c");
        QTest::newRow("too few parameters") << MasterCode << int(EEPROMRead) << bytes({4, 0}) << QByteArray("n");
        QTest::newRow("write shorter than its length")
            << MasterCode << int(EEPROMWrite) << bytes({3, 10, 0, 1, 2}) << QByteArray("n");
        QTest::newRow("write longer than its length")
            << MasterCode << int(EEPROMWrite) << bytes({1, 10, 0, 1, 2}) << QByteArray("x");
        // Two bytes from 0x03FF = 1023 would end beyond the 1024-byte EEPROM.
        QTest::newRow("read past the end") << MasterCode << int(EEPROMRead) << bytes({2, 0xFF, 3}) << QByteArray("x");
        QTest::newRow("read of nothing") << MasterCode << int(SEEPROMRead) << bytes({0, 0, 0}) << QByteArray("x");
        // Group 1 needs an expansion chassis, and this Fixture has none.
        QTest::newRow("group not fitted") << MasterCode << int(ReadMeters) << bytes({1}) << QByteArray("x");
        // Access-code records stay records the unit can use (Korvo: telephone 889, computer 944).
        QTest::newRow("telephone code with a star")
            << MasterCode << int(EEPROMWrite) << QByteArray(bytes({11, 0x79, 3, 0x22, 10, 5}) + QByteArray(8, '\0'))
            << QByteArray("k");
        QTest::newRow("telephone key beyond the star")
            << MasterCode << int(EEPROMWrite) << QByteArray(bytes({11, 0x79, 3, 0x21, 11}) + QByteArray(9, '\0'))
            << QByteArray("x");
        QTest::newRow("telephone level beyond Master")
            << MasterCode << int(EEPROMWrite) << QByteArray(bytes({11, 0x79, 3, 0x50}) + QByteArray(10, '\0'))
            << QByteArray("x");
        // A length byte of 17 is refused, even though the record is 17 bytes long in all.
        QTest::newRow("computer code of 17 characters")
            << MasterCode << int(EEPROMWrite) << QByteArray(bytes({17, 0xB0, 3, 17}) + QByteArray(16, 'a'))
            << QByteArray("x");
        // Not even the Master may empty the Master record, though it may empty the Reader's.
        QTest::newRow("Master code emptied")
            << MasterCode << int(EEPROMWrite) << QByteArray(bytes({17, 0xE3, 3}) + QByteArray(17, '\0'))
            << QByteArray("x");
        QTest::newRow("Reader code emptied")
            << MasterCode << int(EEPROMWrite) << QByteArray(bytes({17, 0xB0, 3}) + QByteArray(17, '\0'))
            << QByteArray("k");
    }
    void checksAccessBeforeCommand()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, command);
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, status);
        Fixture f;
        QCOMPARE(f.ask(code, quint8(command), params).left(1), status);
    }

    void refusesBrokenRequests()
    {
        Fixture f;
        // With false as the second argument, even a good Ping is answered 's'.
        QCOMPARE(f.unit.handle(SimRequest::body(MasterCode, Ping), false).body, QByteArray("s"));
        QCOMPARE(f.unit.handle(MasterCode + '\0', true).body, QByteArray("n"));          // no command byte
        // A 20-character code counts as unknown, not as too few parameters.
        QCOMPARE(f.unit.handle(QByteArray(20, 'a') + '\0' + char(Ping), true).body, QByteArray("p"));
        QCOMPARE(f.unit.handle(QByteArray(), true).body, QByteArray("p"));
    }

    void memoryWritesReadBack()
    {
        Fixture f;
        // Three bytes at 0x012C = 300.
        QCOMPARE(f.master(EEPROMWrite, bytes({3, 0x2C, 0x01, 7, 8, 9})), QByteArray("k"));
        QCOMPARE(f.master(EEPROMRead, bytes({3, 0x2C, 0x01})), QByteArray("k") + bytes({7, 8, 9}));
        // 16 bytes: the text, a terminating zero and 0xFF padding; label() stops at the zero.
        const QByteArray label("Pump house\0\xFF\xFF\xFF\xFF\xFF", 16);
        QCOMPARE(f.master(SEEPROMWrite, bytes({16, 0x2A, 0x1F}) + label), QByteArray("k"));
        QCOMPARE(f.master(SEEPROMRead, bytes({16, 0x2A, 0x1F})), "k" + label);
        QCOMPARE(f.unit.memory().label(UnitVariant::korvo().siteLabel, 0, 16), QStringLiteral("Pump house"));
    }

    void reportsIdentity()
    {
        Fixture korvo;
        QCOMPARE(korvo.master(FirmwareVersion), QByteArray("k2.05"));
        QCOMPARE(korvo.master(ReadSpecialChannel, bytes({SpecialBoardRevision})), QByteArray("k\x01"));
        // Eight restriction bytes for the Korvo and one for the LM6, each after the 'k'.
        QCOMPARE(korvo.master(ReadRelayRestrictions).size(), 1 + 8);
        Fixture lm6(UnitVariant::lm6());
        // The third part carries the hardware identity in its high nibble.
        QCOMPARE(lm6.master(FirmwareVersion), QByteArray("k2.05.\x80"));
        // The LM6 has no board revision channel.
        QCOMPARE(lm6.master(ReadSpecialChannel, bytes({SpecialBoardRevision})), QByteArray("x"));
        QCOMPARE(lm6.master(ReadRelayRestrictions).size(), 1 + 1);
    }

    void pollAnswerCarriesLiveState()
    {
        Fixture f(UnitVariant::korvo(), 1);
        // With one expansion, group 1 covers channel indexes 8 to 15. Index 8 is therefore the
        // first meter field, and index 9 sets bit 1 (0x02) of the status byte.
        f.unit.channels().setMeter(8, 42.5f);
        f.unit.channels().setStatusInput(9, true);
        // Raise on index 10 is bit 2 (0x04) and lower on index 8 is bit 0 (0x01) of the relay
        // field, whose lower byte comes first.
        QCOMPARE(f.master(RaiseRelay, bytes({10, RelayPressed})), QByteArray("k"));
        QCOMPARE(f.master(LowerRelay, bytes({8, RelayPressed})), QByteArray("k"));
        QVERIFY(f.unit.clock().setDate(15, 6, 10));
        QVERIFY(f.unit.clock().setTime(12, 30, 5));
        f.unit.requestLogEntry();

        const QList<QByteArray> fields = f.poll(1);
        // Fourteen fields: eight meters, then status, relays, alarms, clock, flags and a changed
        // address.
        QCOMPARE(fields.size(), 14);
        QCOMPARE(fields[0], QByteArray("42.50"));
        QCOMPARE(fields[8], QByteArray(1, char(0x02)));                 // status of channel 10
        QCOMPARE(fields[9], bytes({0x01, 0x04}));                       // lower side first, then raise
        QCOMPARE(fields[10], QByteArray(1, '\0'));                      // no alarms
        QVERIFY(fields[11].startsWith("12:30:"));
        QVERIFY(fields[11].endsWith(" 06/15/10"));
        QCOMPARE(fields[12], QByteArray(1, char(0x01)));                // take a log entry
        QCOMPARE(fields[13], bytes({0, 0}));
        // The log-entry flag clears once it has been reported.
        QCOMPARE(f.poll(1)[12], QByteArray(1, '\0'));                   // said once only

        // Flag 0x04 marks a memory change. The address goes high byte first, with bit 7 set: 0x1F
        // | 0x80 = 0x9F, then 0x3A.
        f.unit.noteMemoryChangedAtUnit(MemoryPlace::SEEPROM, 0x1F3A);
        const QList<QByteArray> changed = f.poll(0);
        QCOMPARE(changed[12], QByteArray(1, char(0x04)));
        QCOMPARE(changed[13], bytes({0x9F, 0x3A}));                     // high byte first, bit 7: serial
    }

    void lm6PollCarriesTemperature()
    {
        Fixture f(UnitVariant::lm6());
        f.unit.setTemperature(20.0f);
        QCOMPARE(f.master(LowerRelay, bytes({5, RelayPressed})), QByteArray("k"));
        QCOMPARE(f.master(RaiseRelay, bytes({0, RelayPressed})), QByteArray("x"));  // no raise side
        QCOMPARE(f.master(LowerRelay, bytes({6, RelayPressed})), QByteArray("x"));  // six relays
        const QList<QByteArray> fields = f.poll(0);
        QCOMPARE(fields.size(), 14);
        // On the LM6, field 8 carries the temperature with one decimal.
        QCOMPARE(fields[8], QByteArray("20.0"));
        QCOMPARE(fields[10], bytes({0x20, 0, 0}));
        QCOMPARE(fields[13], QByteArray(1, '\0'));
        // Fahrenheit readings travel with 1000 added.
        f.unit.memory().setByte(UnitVariant::lm6().temperatureMap, 0, 0x00);
        // 20 degrees read as Fahrenheit is 68, sent as 1068.0 with the 1000 added.
        QCOMPARE(f.master(ReadSpecialChannel, bytes({SpecialTemperature})), QByteArray("k1068.0"));
    }

    void relaysHonourUnitRestrictions()
    {
        Fixture f;
        const UnitVariant &v = UnitVariant::korvo();
        // Closing a latched relay sets the raise side of index 6 and opening it clears it; index 5
        // cannot latch.
        QCOMPARE(f.master(CloseLatchedRelay, bytes({6, 1})), QByteArray("k"));
        QVERIFY(f.unit.channels().raise(6));
        QCOMPARE(f.master(OpenLatchedRelay, bytes({6, 1})), QByteArray("k"));
        QVERIFY(!f.unit.channels().raise(6));
        QCOMPARE(f.master(CloseLatchedRelay, bytes({5, 0})), QByteArray("x"));  // cannot latch
        // Action 61 is refused, while 60 and RelayPressed are accepted elsewhere.
        QCOMPARE(f.master(RaiseRelay, bytes({0, 61})), QByteArray("x"));        // no such action

        // Bit 0 of restriction byte 4 stops the controller from raising index 0. The lower side
        // stays free, and the admin is not bound by it.
        f.unit.memory().setByte(v.relayRestrict, 4, 0x01);  // raise side of channel 1 barred
        QCOMPARE(f.ask("controller", RaiseRelay, bytes({0, RelayPressed})), QByteArray("l"));
        QCOMPARE(f.ask("controller", LowerRelay, bytes({0, RelayPressed})), QByteArray("k"));
        QCOMPARE(f.ask("admin", RaiseRelay, bytes({0, RelayPressed})), QByteArray("k"));

        // Local mode refuses even the Master, with 'l'.
        f.unit.memory().setByte(v.localMode, 0, 1);  // operated at the unit only
        QCOMPARE(f.master(LowerRelay, bytes({1, RelayPressed})), QByteArray("l"));
    }

    void metersRaiseAlarmsOnTheirLimits()
    {
        Fixture f;
        // A validation time of 0 lets checkAlarms raise alarms at once.
        f.validation(0);
        f.unit.channels().setMeter(2, 5.0f);    // below both low limits (20 warning, 10 critical)
        f.unit.channels().setMeter(3, 95.0f);   // above both high limits
        f.unit.checkAlarms();
        QCOMPARE(f.unit.alarms().newCount(), 4);
        // Indexes 2 and 3 each hold both a warning and a critical alarm, and both of the first two
        // bytes show bits 2 and 3, which is 0x0C.
        QCOMPARE(f.master(ReadActiveAlarms, bytes({0})), QByteArray("k") + bytes({0x0C, 0x0C, 0, 0}));
        const quint8 counter = f.unit.alarms().counter();
        QVERIFY(counter != 0);

        // Numbered from the top, newest first, so that an index is (count - number).
        const QByteArray stack = f.master(ReadNewAlarmStack).mid(1);
        // Four entries of three bytes each: number, channel index, type.
        QCOMPARE(stack.size(), 12);
        QCOMPARE(stack.left(3), bytes({4, 3, 4}));   // high critical on channel 4
        QCOMPARE(stack.right(3), bytes({1, 2, 1}));  // low warning on channel 3 came first

        // Conditions that still hold raise nothing new.
        f.unit.checkAlarms(1);  // conditions that hold on raise nothing new
        QCOMPARE(f.unit.alarms().newCount(), 4);

        // Moving entry 0, the top one, leaves a saved stack of one entry, renumbered 1, and
        // changes the counter.
        QCOMPARE(f.master(MoveAlarmToSaved, bytes({0})), QByteArray("k"));
        QVERIFY(f.unit.alarms().counter() != counter);
        QCOMPARE(f.master(ReadSavedAlarmStack), QByteArray("k") + bytes({1, 3, 4}));
        // Three new entries remain, so index 3 is out of range and index 2 is the last valid one.
        QCOMPARE(f.master(DeleteNewAlarm, bytes({3})), QByteArray("x"));
        QCOMPARE(f.master(DeleteNewAlarm, bytes({2})), QByteArray("k"));
        QCOMPARE(f.master(AcknowledgeAllAlarms), QByteArray("k"));
        // Acknowledging moves the remaining two into the saved stack (1 + 2 = 3) and the counter
        // drops to 0.
        QCOMPARE(f.unit.alarms().counter(), quint8(0));
        QCOMPARE(f.unit.alarms().savedCount(), 3);
        QCOMPARE(f.master(DeleteAllAlarms), QByteArray("k"));
        // After DeleteAllAlarms the saved stack is empty, so the answer is 'k' alone.
        QCOMPARE(f.master(ReadSavedAlarmStack), QByteArray("k"));
    }

    void statusAlarmFollowsItsSettings()
    {
        Fixture f;
        f.validation(0);
        const UnitVariant &v = UnitVariant::korvo();
        // With only its status alarm enabled, the channel stays quiet while its meter reads 50 and
        // alarms once its status input goes on.
        f.unit.memory().setByte(v.channelAlarm, 0, 0x90);     // monitored, status alarm only
        f.unit.memory().setChannelBit(v.statusAlarmLevel, 0, true);
        f.unit.memory().setChannelBit(v.statusAlarmType, 0, true);
        f.unit.channels().setMeter(0, 50.0f);
        f.unit.checkAlarms();
        QCOMPARE(f.unit.alarms().newCount(), 0);
        f.unit.channels().setStatusInput(0, true);
        f.unit.checkAlarms();
        QCOMPARE(f.master(ReadNewAlarmStack), QByteArray("k") + bytes({1, 0, UnitAlarms::StatusCritical}));
        QCOMPARE(f.master(ReadActiveAlarms, bytes({0})), QByteArray("k") + bytes({0, 0, 1, 0}));

        f.unit.memory().setByte(v.operationMode, 0, 0);  // all alarms off: nothing is active
        f.unit.checkAlarms();
        QCOMPARE(f.master(ReadActiveAlarms, bytes({0})), QByteArray("k") + bytes({0, 0, 0, 0}));
    }

    void alarmsWaitForValidationAndClearThemselves()
    {
        Fixture f;
        // Factory timer of 30 s: 29.5 s over the limit raise nothing, and the next 0.5 s raise the
        // alarm.
        QCOMPARE(f.unit.memory().timer(UnitVariant::korvo().alarmValidationTimer), 30);  // factory value
        f.unit.channels().setMeter(0, 85.0f);  // above the high warning limit
        f.unit.elapse(29.5, false);
        QCOMPARE(f.unit.alarms().newCount(), 0);
        QCOMPARE(f.master(ReadActiveAlarms, bytes({0})), QByteArray("k") + bytes({0, 0, 0, 0}));
        f.unit.elapse(0.5, false);
        QCOMPARE(f.master(ReadNewAlarmStack), QByteArray("k") + bytes({1, 0, UnitAlarms::MeterHighWarning}));
        QCOMPARE(f.master(ReadActiveAlarms, bytes({0})), QByteArray("k") + bytes({0, 1, 0, 0}));

        // Back within its limits before anyone acknowledged it: the alarm clears itself.
        f.unit.channels().setMeter(0, 50.0f);
        // Back within its limits, the alarm is gone after 0.1 s and the counter is 0.
        f.unit.elapse(0.1, false);
        QCOMPARE(f.unit.alarms().counter(), quint8(0));
        QCOMPARE(f.master(ReadActiveAlarms, bytes({0})), QByteArray("k") + bytes({0, 0, 0, 0}));

        // A condition that breaks off starts its validation time afresh; an acknowledged alarm
        // stays in the saved stack when it ends.
        f.unit.channels().setMeter(1, 5.0f);
        f.unit.elapse(20, false);
        f.unit.channels().setMeter(1, 50.0f);
        f.unit.elapse(1, false);
        f.unit.channels().setMeter(1, 15.0f);
        f.unit.elapse(20, false);
        QCOMPARE(f.unit.alarms().newCount(), 0);
        f.unit.elapse(10, false);
        QCOMPARE(f.unit.alarms().newCount(), 1);
        QCOMPARE(f.master(AcknowledgeAllAlarms), QByteArray("k"));
        f.unit.channels().setMeter(1, 50.0f);
        f.unit.elapse(1, false);
        // Once acknowledged, the alarm stays saved after its condition ends.
        QCOMPARE(f.unit.alarms().savedCount(), 1);
    }

    void alarmCounterNeverLooksLikeNoAlarmsOrASeparator()
    {
        Fixture f;
        // Across 600 raises the counter must never become 0, which reads as no alarms, or ',', the
        // poll field separator; the new stack stops growing at Capacity.
        for (int i = 0; i < 600; ++i) {
            f.unit.alarms().raise({0, UnitAlarms::StatusWarning});
            QVERIFY(f.unit.alarms().counter() != 0);
            QVERIFY(f.unit.alarms().counter() != ',');
        }
        QCOMPARE(f.unit.alarms().newCount(), UnitAlarms::Capacity);
    }

    void setsItsClock_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QByteArray>("status");
        // SetTime takes second, minute, hour: the third byte is the hour, so 24 is refused.
        QTest::newRow("time") << int(SetTime) << bytes({5, 4, 23}) << QByteArray("k");
        QTest::newRow("no hour 24") << int(SetTime) << bytes({0, 0, 24}) << QByteArray("x");
        // SetDate takes day, month and two-digit year: 29 February is accepted for year 24 and
        // refused for 23, and year 100 is out of range.
        QTest::newRow("date") << int(SetDate) << bytes({29, 2, 24}) << QByteArray("k");
        QTest::newRow("no 29 February 2023") << int(SetDate) << bytes({29, 2, 23}) << QByteArray("x");
        QTest::newRow("year within the century") << int(SetDate) << bytes({1, 1, 100}) << QByteArray("x");
    }
    void setsItsClock()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, status);
        Fixture f;
        const QByteArray before = f.unit.clock().text();
        QCOMPARE(f.master(quint8(command), params), status);
        // On refusal the hours and minutes stay as they were, while the seconds may tick on.
        if (status == "x")
            QCOMPARE(f.unit.clock().text().left(5), before.left(5));
    }

    void calibratesMeters()
    {
        Fixture f;
        const UnitVariant &v = UnitVariant::korvo();
        f.unit.channels().setMeter(0, 50.0f);
        // Sample mode: the present input is to read 25, so the scaler halves.
        QCOMPARE(f.master(ConfigureMeter, QByteArray(bytes({0, 1})) + "25.0\r" + char(2)), QByteArray("k"));
        QCOMPARE(f.unit.memory().unitFloat(v.meterScalar, 0), 0.5f);
        QCOMPARE(f.unit.memory().byte(v.meterMode, 0), quint8(1));
        QCOMPARE(f.unit.memory().byte(v.meterUnitIndex, 0), quint8(2));
        // In mode 5 the last byte is stored as meterMultChannel instead of the unit index.
        QCOMPARE(f.master(ConfigureMeter, QByteArray(bytes({1, 5, 3})) + "-1.5\r" + char(4)), QByteArray("k"));
        QCOMPARE(f.unit.memory().byte(v.meterMultChannel, 1), quint8(4));
        // Mode 0 carries no value.
        QCOMPARE(f.master(ConfigureMeter, bytes({2, 0, 3})), QByteArray("k"));
        // A comma decimal and four decimal places are refused with 'x'; a value with no '\r' is
        // refused as too short.
        QCOMPARE(f.master(ConfigureMeter, QByteArray(bytes({0, 1})) + "2,5\r" + char(2)), QByteArray("x"));
        QCOMPARE(f.master(ConfigureMeter, QByteArray(bytes({0, 1})) + "1.2345\r" + char(2)), QByteArray("x"));
        QCOMPARE(f.master(ConfigureMeter, QByteArray(bytes({0, 1})) + "25"), QByteArray("n"));
    }

    void appliesAskedForFaults()
    {
        Fixture f;
        // Each fault is queued for one use. Ping answers 't', then the any-command drop swallows
        // the next Ping, and FirmwareVersion comes back marked corrupt with its body intact.
        f.unit.faults().add(Ping, {FaultPlan::Kind::Letter, 't'}, 1);
        f.unit.faults().add(FaultPlan::AnyCommand, {FaultPlan::Kind::Drop, 0}, 1);
        f.unit.faults().add(FirmwareVersion, {FaultPlan::Kind::Corrupt, 0}, 1);
        QCOMPARE(f.master(Ping), QByteArray("t"));
        QVERIFY(f.master(Ping).isEmpty());
        const SimUnit::Answer corrupt = f.unit.handle(SimRequest::body(MasterCode, FirmwareVersion), true);
        QVERIFY(corrupt.corrupt);
        QCOMPARE(corrupt.body, QByteArray("k2.05"));
        QCOMPARE(f.master(Ping), QByteArray("k"));

        // Line faults travel with the answer; a stopped unit answers nothing until cleared.
        f.unit.faults().add(Ping, *FaultPlan::parse(QStringLiteral("delay:250")), 1);
        const SimUnit::Answer late = f.unit.handle(SimRequest::body(MasterCode, Ping), true);
        QCOMPARE(late.body, QByteArray("k"));
        QVERIFY(late.lineFault && late.lineFault->kind == FaultPlan::Kind::Delay && late.lineFault->delayMs == 250);
        // stop silences other commands too, not just Ping, until clearFaults.
        f.unit.faults().add(Ping, *FaultPlan::parse(QStringLiteral("stop")), 1);
        QVERIFY(f.master(Ping).isEmpty());
        QVERIFY(f.master(FirmwareVersion).isEmpty());
        f.unit.clearFaults();
        QCOMPARE(f.master(Ping), QByteArray("k"));
        for (const char *bad : {"", "delay:x", "delay:-1", "melt", "ab"})
            QVERIFY2(!FaultPlan::parse(QLatin1String(bad)), bad);
    }

    void randomFaultsRepeatWithTheirSeed()
    {
        const auto run = [](quint32 seed) {
            Fixture f;
            // With a share of 50 and a seed, each of the 40 requests is recorded as dropped,
            // corrupt, a line-fault kind digit or normal, so two runs can be compared letter for
            // letter.
            f.unit.faults().setRandom(50, seed);
            QByteArray kinds;
            for (int i = 0; i < 40; ++i) {
                const SimUnit::Answer a = f.unit.handle(SimRequest::body(MasterCode, Ping), true);
                kinds += a.body.isEmpty() ? 'd' : a.corrupt ? 'c' : a.lineFault ? char('0' + int(a.lineFault->kind)) : 'k';
            }
            return kinds;
        };
        const QByteArray first = run(11);
        QCOMPARE(run(11), first);
        // Some requests must pass and some must not.
        QVERIFY(first.contains('k') && first.count('k') < first.size());
        QVERIFY(run(12) != first);
    }

    void keepsMemoryBetweenRuns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("unit.state"));
        QString error;
        {
            Fixture f;
            QVERIFY2(f.unit.useStateFile(path, &error), qPrintable(error));
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
            // The state file must not be readable by group or others.
            QVERIFY(!(QFile::permissions(path) & others));  // it holds the access codes
            QCOMPARE(f.master(EEPROMWrite, bytes({1, 10, 0, 9})), QByteArray("k"));
            QCOMPARE(f.master(SEEPROMWrite, bytes({2, 0x10, 0x7D, 'h', 'i'})), QByteArray("k"));
        }
        Fixture again;
        QVERIFY2(again.unit.useStateFile(path, &error), qPrintable(error));
        // The parameters 0x10, 0x7D address 0x7D10.
        QCOMPARE(again.unit.memory().read(MemoryPlace::SEEPROM, 0x7D10, 2), QByteArray("hi"));
        QCOMPARE(again.unit.memory().byte({MemoryPlace::EEPROM, 10}), quint8(9));
        QCOMPARE(again.ask("reader", Ping), QByteArray("k"));  // codes came back too
    }

    void refusesForeignStateFile_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("spoil");
        QTest::addColumn<bool>("otherVariant");
        // cut shortens the file to that many bytes, spoil overwrites one byte with 'X', and
        // otherVariant has the file written by an LM6 unit.
        QTest::newRow("cut short") << 100 << -1 << false;
        QTest::newRow("wrong header") << 0 << 0 << false;
        QTest::newRow("another variant") << 0 << -1 << true;
    }

    void refusesForeignStateFile()
    {
        QFETCH(int, cut);
        QFETCH(int, spoil);
        QFETCH(bool, otherVariant);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("unit.state"));
        QString error;
        {
            Fixture writer(otherVariant ? UnitVariant::lm6() : UnitVariant::korvo());
            QVERIFY(writer.unit.useStateFile(path, &error));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray data = file.readAll();
        if (cut > 0)
            data.truncate(cut);
        if (spoil >= 0)
            data[spoil] = 'X';
        file.resize(0);
        file.write(data);
        file.close();

        Fixture f;
        // Refusal leaves both the unit's memory and the file as they were, and the error names the
        // path.
        QVERIFY(!f.unit.useStateFile(path, &error));
        QVERIFY(error.contains(path));
        QCOMPARE(f.ask("reader", Ping), QByteArray("k"));  // memory untouched
        QCOMPARE(QFileInfo(path).size(), data.size());      // and the file left as it was
    }

    void factoryResetKeepsFittedChassis()
    {
        Fixture f(UnitVariant::korvo(), 2);
        QCOMPARE(f.master(EEPROMWrite, bytes({1, 10, 0, 9})), QByteArray("k"));
        // Memory goes back to factory values (byte 10 returns to 2) and the codes to the Master
        // only, but the two fitted expansions remain, giving three groups.
        f.unit.factoryReset();
        QCOMPARE(f.unit.groups(), 3);
        QCOMPARE(f.unit.memory().byte({MemoryPlace::EEPROM, 10}), quint8(2));
        QCOMPARE(f.ask("reader", Ping), QByteArray("p"));  // codes back to the factory Master only
        QCOMPARE(f.master(Ping), QByteArray("k"));
    }
};

KORVO_TEST(TestSimUnit)
#include "tst_SimUnit.moc"
