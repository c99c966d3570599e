/*
 * Tests the site's handling of unit alarms at several levels. It covers the parsers
 * AlarmStack::parse and ActiveAlarms::fromBitmaps, and a Site on a scripted line (SiteOnPty) whose
 * requests are recorded and whose answers the test queues in advance. It also covers a Site
 * connected to the simulator process (SiteWithSim), in which alarms are raised through the
 * simulator's console, both over the serial line and over its web server. The entries helper
 * flattens a stack into one string so a whole stack is checked in one comparison. Tests against
 * the simulator wait up to 10 or 20 seconds for the site's polls to pick changes up.
 */
#include "AlarmStack.h"
#include "KorvoCommands.h"
#include "LocalPort.h"
#include "SiteOnPty.h"
#include "SiteRecord.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

// A unit's alarms as a site reads them: the stacks, the active-alarm bitmaps of a poll, the
// operations on the stacks, and what a change of the unit's alarm counter sets off.
class AlarmsTest : public QObject
{
    Q_OBJECT

    // "channel:kind:numbers:description" per entry, joined with "; ".
    static QString entries(const AlarmStack &stack)
    {
        QStringList out;
        // The two-string arg fills %3 and %4 in one pass, so a % inside the alarm numbers cannot
        // be taken as a placeholder for the description.
        for (const AlarmEntry &e : stack.entries)
            out << QStringLiteral("%1:%2:%3:%4").arg(e.channel).arg(e.kind).arg(e.alarmNumbers, e.description);
        return out.join(QStringLiteral("; "));
    }

    // Builds one raw stack entry as the unit sends it: alarm number, channel and type, one byte
    // each. char() keeps only the low 8 bits of each value.
    static QByteArray entry(int number, int channel, int type)
    {
        const char bytes[] = {char(number), char(channel), char(type)};
        return QByteArray(bytes, 3);
    }

    static QString errorLog(Program &program)
    {
        QFile log(program.errorLogFile());
        // A missing or unreadable log gives an empty string, so a contains check on it fails
        // instead of erroring.
        return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
    }

private slots:
    void stacksAreParsed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("level");
        using L = AlarmKinds::Level;
        // An empty answer still yields one entry, channel 0 and kind 255 with no numbers or text,
        // while count is 0. isEmpty follows count, as stacksAreParsed checks.
        QTest::newRow("empty") << QByteArray() << 0 << QStringLiteral("0:255::") << int(L::NoAlarm);
        // Type 3 on channel 2 twice merges into one entry listing numbers 5 then 4, and type 5
        // becomes kind 9. Count still counts all three raw entries, and the one critical entry
        // makes the level Critical.
        QTest::newRow("same channel and kind merge, in stack order")
            << entry(5, 2, 3) + entry(4, 2, 3) + entry(3, 0, 5) << 3
            << QStringLiteral("2:3:5,4:Meter Low Critical Alarm; 0:9:3:Status Warning Alarm") << int(L::Critical);
        // Type 2 gives kind 7 and type 1 gives kind 6, both warnings, so the stack's level is
        // Warning.
        QTest::newRow("warnings only") << entry(2, 7, 2) + entry(1, 31, 1) << 2
                                       << QStringLiteral("7:7:2:Meter High Warning Alarm; 31:6:1:Meter Low Warning Alarm")
                                       << int(L::Warning);
        QTest::newRow("an unknown type makes an entry of kind 0 and no level") << entry(1, 4, 7) << 1
                                                                               << QStringLiteral("4:0:1:") << int(L::NoAlarm);
        // The character '8' (byte 0x38) parses to kind 8, with no description and no level.
        QTest::newRow("a digit character gives its value") << entry(1, 4, '8') << 1 << QStringLiteral("4:8:1:")
                                                           << int(L::NoAlarm);
        // The two trailing bytes do not make a whole entry, so count is 1 and they add nothing.
        QTest::newRow("a cut entry at the end is left alone") << entry(9, 1, 6) + QByteArray("\x08\x01", 2) << 1
                                                              << QStringLiteral("1:10:9:Status Critical Alarm") << int(L::Critical);
    }
    void stacksAreParsed()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        QFETCH(QString, entries);
        QFETCH(int, level);
        const AlarmStack stack = AlarmStack::parse(text);
        QCOMPARE(int(stack.count), count);
        QCOMPARE(AlarmsTest::entries(stack), entries);
        QCOMPARE(int(stack.level), level);
        // isEmpty agrees with count rather than with the entry list, which holds a placeholder
        // entry even for an empty answer.
        QCOMPARE(stack.isEmpty(), count == 0);
    }

    // Whether a dial or a lamp shows an alarm follows the unit's type byte: a digit character
    // whose value equals a kind's code raises nothing shown.
    void alarmSourceFollowsTheUnitType()
    {
        using S = AlarmKinds::Source;
        // '9' parses to kind 9, the same kind type 5 gives, yet its source is Unknown while type
        // 5's is Status. The source follows the raw type byte, not the kind.
        const QList<std::pair<int, S>> cases = {{1, S::Meter},  {4, S::Meter},   {5, S::Status},
                                                {6, S::Status}, {7, S::Unknown}, {'9', S::Unknown}};
        // Each input is a single whole entry, so front() is that entry.
        for (const auto &[type, source] : cases)
            QCOMPARE(AlarmStack::parse(entry(1, 0, type)).entries.front().source, source);
    }

    void stackDescriptionsByChannelGroupAndAll()
    {
        const AlarmStack stack = AlarmStack::parse(entry(3, 9, 4) + entry(2, 1, 5) + entry(1, 9, 6));
        // Channel 9 has a meter entry and a status entry, and the text lists both in stack order.
        QCOMPARE(stack.describe(AlarmStack::Scope::Channel, 9),
                 QStringLiteral("Meter High Critical Alarm, Status Critical Alarm"));
        // Group 0 takes channel 1 but not channel 9, so only channel 1's status warning shows.
        // Group 2 holds no entries and describes to an empty string.
        QCOMPARE(stack.describe(AlarmStack::Scope::Group, 0), QStringLiteral("Status Warning Alarm"));
        QCOMPARE(stack.describe(AlarmStack::Scope::Group, 2), QString());
        // The All scope lists every entry in stack order, with entries from different channels
        // kept apart.
        QCOMPARE(stack.describe(AlarmStack::Scope::All),
                 QStringLiteral("Meter High Critical Alarm, Status Warning Alarm, Status Critical Alarm"));
        // The placeholder entry of an empty stack describes to nothing.
        QCOMPARE(AlarmStack::parse(QByteArray()).describe(AlarmStack::Scope::All), QString());
    }

    void activeBitmapsGiveTheInstrumentsCodes()
    {
        // Bytes: meter critical, meter warning, status critical, status warning.
        const ActiveAlarms a = ActiveAlarms::fromBitmaps(QByteArray("\x03\x01\x10\x30", 4));
        // Bit n of each byte is channel n. 0x03 marks meter channels 0 and 1 critical and 0x01
        // marks channel 0 as a warning, so channel 0 has both bits. 0x10 and 0x30 do the same for
        // status channel 4, and 0x30 alone covers channel 5.
        QCOMPARE(a.meter[0], AlarmKinds::MeterWarningActive); // both bits: the warning wins
        QCOMPARE(a.meter[1], AlarmKinds::MeterCriticalActive);
        QCOMPARE(a.meter[2], AlarmKinds::None);
        QCOMPARE(a.status[4], AlarmKinds::StatusWarningActive);
        QCOMPARE(a.status[5], AlarmKinds::StatusWarningActive);
        QCOMPARE(a.status[6], AlarmKinds::None);
        // 0x80 is bit 7 of the status-critical byte, so status channel 7 is critical.
        QCOMPARE(ActiveAlarms::fromBitmaps(QByteArray("\0\0\x80\0", 4)).status[7], AlarmKinds::StatusCriticalActive);
    }

    void logMarkersFollowTheSiteSettings()
    {
        SiteOnPty s;
        // r refers into the site's own record, so the settings changed below take effect without
        // saving.
        SiteRecord &r = s.site->record();
        r.Logs.SWLogAlarmSymbol = {"LC", "HC", "SC", "LW", "HW", "SW"};
        // While SWAppendMarkers is off, no kind gets a marker, even with the list filled in.
        QCOMPARE(s.site->GetAlarmLogSymbol(AlarmKinds::MeterLowCritical), QString());
        r.SWAppendMarkers = true;
        // The six markers follow kinds 3, 4, 10, 6, 7 and 9 in that order. Kind 2 shares kind 4's
        // marker and kind 5 shares kind 7's, while kinds 8 and 255 get none.
        const QList<std::pair<int, QString>> cases = {{3, "LC"}, {4, "HC"}, {2, "HC"}, {10, "SC"}, {6, "LW"},
                                                      {7, "HW"}, {5, "HW"}, {9, "SW"}, {8, ""},   {255, ""}};
        for (const auto &[kind, marker] : cases)
            QCOMPARE(s.site->GetAlarmLogSymbol(kind), marker);
    }

    void activeAlarmAnswersAreCheckedBeforeTheyAreShown()
    {
        SiteOnPty s;
        QSignalSpy shown(s.site.get(), &Site::alarmStateChanged);
        // Each read waits for its completion callback, which runs for good, cut and missing
        // answers alike, as the later cases rely on.
        auto read = [&](quint8 group) {
            bool done = false;
            s.site->alarms().readActiveAlarms(3, group, [&] { done = true; });
            QTRY_VERIFY(done);
        };
        // The answer is the status letter, then the four bitmap bytes for group 1, which starts at
        // channel 8. 0x01, 0x02, 0x04 and 0x08 set bits 0 to 3, so channels 8 and 9 get meter
        // critical and warning, and channels 10 and 11 get status critical and warning.
        s.answers.push_back(QByteArray("k\x01\x02\x04\x08", 5));
        read(1);
        // The request ends with the number of the group asked for.
        QCOMPARE(s.requests.back().right(2), QByteArray("\x50\x01", 2));
        QCOMPARE(int(s.site->channel(8).meterActiveAlarm), AlarmKinds::MeterCriticalActive);
        QCOMPARE(int(s.site->channel(9).meterActiveAlarm), AlarmKinds::MeterWarningActive);
        QCOMPARE(int(s.site->channel(10).ledActiveAlarm), AlarmKinds::StatusCriticalActive);
        QCOMPARE(int(s.site->channel(11).ledActiveAlarm), AlarmKinds::StatusWarningActive);
        // One change signal is sent for the whole answer, not one per channel.
        QCOMPARE(shown.count(), 1);

        // Three bytes after the status letter: a cut answer, logged and not shown.
        s.answers.push_back(QByteArray("k\0\0\0", 4));
        read(1);
        QVERIFY2(errorLog(s.program()).contains(QLatin1String(
                     "Error 513 (Custom: corrupted data packet/bad link) in procedure readActiveAlarms of User Control Site")),
                 qPrintable(errorLog(s.program())));
        // The cut answer leaves the earlier state in place.
        QCOMPARE(int(s.site->channel(8).meterActiveAlarm), AlarmKinds::MeterCriticalActive);
        // Too short to be an answer at all, and a group beyond the four shown: ignored.
        s.answers.push_back(QByteArray("k"));
        read(1);
        s.answers.push_back(QByteArray("k\xFF\xFF\xFF\xFF", 5));
        read(4);
        QCOMPARE(shown.count(), 1);
        // Short or out-of-range answers still count as answered, so the timeout count stays at 0.
        QCOMPARE(int(s.site->timeoutCount()), 0);

        // An unanswered read counts as an unanswered poll.
        read(1);
        QCOMPARE(int(s.site->timeoutCount()), 1);
    }

    void stackOperationsQueueTheirRereads()
    {
        SiteOnPty s;
        // The status is set to connected so the stack operations are accepted, and timers are
        // paused so no poll adds to the queue while it is inspected.
        s.site->ChangeStatus(Site::Connected);
        s.site->pauseTimers();
        s.program().globalHold = true; // nothing runs; the queue shows what was asked
        QVERIFY(s.site->Alarm_MovNew2SaveStack(2));
        QStringList queued;
        for (const QueuedCommand &r : s.site->queue().records())
            queued << QStringLiteral("%1 %2 %3")
                          .arg(r.cmdType)
                          .arg(QString::fromLatin1(r.data.toHex()),
                               r.purpose == QueuedCommand::Purpose::AlarmsForViewer ? "viewer" : "");
        // The move goes first, with the index as its one data byte, followed by rereads of both
        // stacks marked for the viewer.
        QCOMPARE(queued, (QStringList{"22 02 ", "20  viewer", "21  viewer"}));

        // An index the unit cannot take as one byte is never sent as another alarm's.
        const int before = s.site->queue().count();
        // 256 would reach the unit as 0 and -1 as 255, both other alarms' indexes, so both calls
        // are refused and nothing is queued.
        QVERIFY(!s.site->Alarm_RemNewStack(256));
        QVERIFY(!s.site->Alarm_RemSaveStack(-1));
        QCOMPARE(s.site->queue().count(), before);
        s.program().globalHold = false;
    }

    // The unit raises alarms: within a poll the site reads its new stack, its tab turns red and
    // the dials and lamps show the raised kinds; acknowledging them all clears them again.
    void alarmsFromTheUnitAreReadShownAndAcknowledged()
    {
        SiteWithSim s;
        // If the simulator failed to start, its output is shown as the failure message.
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        s.record().Ser.UpInt = 100;
        QVERIFY(s.site->Connect());
        QSignalSpy read(s.site.get(), &Site::newAlarmStackRead);
        QSignalSpy cleared(s.site.get(), &Site::alarmsCleared);

        QCOMPARE(s.sim.console(QStringLiteral("alarm 3 4")), QStringLiteral("ok"));
        QCOMPARE(s.sim.console(QStringLiteral("alarm 5 5")), QStringLiteral("ok"));
        // Both alarms arrive through the site's normal polling, so the stack is awaited rather
        // than read at once.
        QTRY_VERIFY_WITH_TIMEOUT(s.site->newAlarmStack().entries.size() == 2, 10000);
        // The stack was read by polling, not by a viewer's request.
        QCOMPARE(read.last().at(0).value<SiteAlarms::Reader>(), SiteAlarms::Reader::Polling);
        // Newest first, the newest with the highest number.
        QCOMPARE(entries(s.site->newAlarmStack()),
                 QStringLiteral("4:9:2:Status Warning Alarm; 2:4:1:Meter High Critical Alarm"));
        QCOMPARE(s.site->tabPicture(), QStringLiteral("red"));
        QCOMPARE(int(s.site->channel(2).meterAlarmTrigger), AlarmKinds::MeterHighCritical);
        QCOMPARE(int(s.site->channel(4).ledAlarmTrigger), AlarmKinds::StatusWarning);
        // The getters are asked about 3 and 5 while the triggers above are on channels 2 and 4;
        // only the raised kinds report true.
        QVERIFY(s.site->Meter_GetAlarmCriticalHighState(3));
        QVERIFY(!s.site->Meter_GetAlarmCriticalLowState(3));
        QVERIFY(s.site->LED_GetAlarmWarningState(5));
        QVERIFY(!s.site->LED_GetAlarmWarningState(33));

        // Acknowledging all new alarms moves them to the saved stack on the unit; the site then
        // clears its triggers and the tab goes back to green.
        QVERIFY(s.site->Alarm_SaveNewStackALL());
        QTRY_VERIFY_WITH_TIMEOUT(cleared.count() >= 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(s.site->tabPicture(), QStringLiteral("green"), 10000);
        QCOMPARE(int(s.site->channel(2).meterAlarmTrigger), int(AlarmKinds::None));
        // The simulator's own summary confirms that both alarms moved.
        QVERIFY2(s.sim.show().contains(QLatin1String("alarms: 0 new, 2 saved")), qPrintable(s.sim.show()));

        // The viewer's read of the saved stack.
        QSignalSpy saved(s.site.get(), &Site::savedAlarmStackRead);
        QVERIFY(s.site->Alarm_ReadSavedStack());
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
        // count is the saved stack's raw entry count.
        QCOMPARE(int(s.site->savedAlarmStack().count), 2);
    }

    void alarmsReadThroughTheWebServer()
    {
        // A free local port is chosen for the simulator's web server, so this test does not
        // collide with another listener.
        const int port = int(unusedLocalPort());
        SiteWithSim s(QStringList{"--http", QString::number(port)});
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        SiteRecord &r = s.record();
        // The record is switched to the web-server connection before Connect, so this site reaches
        // the unit over HTTP instead of the serial line.
        r.ConnType = Site::ConnWebServer;
        r.INET.HostAddress = QStringLiteral("127.0.0.1");
        r.INET.PortNum = port;
        r.INET.UpInt = 300;
        QCOMPARE(s.sim.console(QStringLiteral("alarm 1 3")), QStringLiteral("ok"));
        QVERIFY(s.site->Connect());
        QTRY_VERIFY_WITH_TIMEOUT(!s.site->newAlarmStack().isEmpty(), 20000);
        QCOMPARE(entries(s.site->newAlarmStack()), QStringLiteral("0:3:1:Meter Low Critical Alarm"));
        QCOMPARE(int(s.site->channel(0).meterAlarmTrigger), AlarmKinds::MeterLowCritical);

        // Acknowledged through the web server's control request.
        QVERIFY(s.site->Alarm_SaveNewStackALL());
        // The acknowledgement travels as a web-server request, and the simulator's summary shows
        // it arrived.
        QTRY_VERIFY_WITH_TIMEOUT(s.sim.show().contains(QLatin1String("alarms: 0 new, 1 saved")),
                                 20000);
        QTRY_COMPARE_WITH_TIMEOUT(s.site->tabPicture(), QStringLiteral("green"), 20000);
    }
};

KORVO_TEST(AlarmsTest)
#include "tst_alarms.moc"
