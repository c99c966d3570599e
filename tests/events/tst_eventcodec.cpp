/*
 * Tests the event schedule's encodings: the count-and-unit byte that holds an event's duration or
 * period, step texts and the action bytes they stand for, the rules for whole step sequences, and
 * the conversion between event records and the unit's event-area items. Most cases are data-driven
 * and check both directions, so each decode is also checked as the inverse of its encode. The
 * round-trip and change-detection tests build events from a seeded QRandomGenerator, so every run
 * sees the same records. Refusal cases check that values too large for their bits are rejected
 * with a reason and leave the records unchanged.
 */
#include "EventCountUnit.h"
#include "EventRecords.h"
#include "EventSnapshot.h"
#include "EventSteps.h"
#include "TestRegistry.h"
#include "UnitMemoryMap.h"

#include <QRandomGenerator>
#include <QTest>

using Bytes = QList<int>;

// The event schedule's encodings: the count-and-unit byte, the step texts both ways, the
// sequence rules, and the event area of the unit to records and back.
class EventCodecTest : public QObject
{
    Q_OBJECT

    static std::array<quint8, UnitEvent::ActionBytes> action(const Bytes &bytes)
    {
        // Value-initialised, so any bytes past the ones given stay zero; action({}) is an all-zero
        // action.
        std::array<quint8, UnitEvent::ActionBytes> a{};
        for (int i = 0; i < bytes.size(); ++i)
            a[size_t(i)] = quint8(bytes[i]);
        return a;
    }

    // A fixed seed gives the same 128 events on every run, so a failure can be reproduced.
    static EventList randomEvents(quint32 seed)
    {
        QRandomGenerator random(seed);
        EventList events;
        for (UnitEvent &e : events) {
            e.Enabled = random.bounded(2) ? UnitEvent::EnabledValue : 0;
            // Duration and period come from decoding a random byte, so every text is one that
            // encode() accepts.
            e.Duration = EventCountUnit::KorvoFormat2Str(quint8(random.bounded(256)));
            e.Period = EventCountUnit::KorvoFormat2Str(quint8(random.bounded(256)));
            // Years 2000 to 2059 and days 1 to 28 keep every date valid in every month and inside
            // the range that startFits() allows.
            e.TimeDate = QDateTime(QDate(2000 + int(random.bounded(60)), 1 + int(random.bounded(12)), 1 + int(random.bounded(28))),
                                   QTime(int(random.bounded(24)), int(random.bounded(60)), int(random.bounded(60))),
                                   Qt::LocalTime);
            for (quint8 &b : e.Action)
                b = quint8(random.bounded(256));
        }
        return events;
    }

private slots:
    void countAndUnit_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("text");
        // 197 is 0b11000101: the top two bits (11) give Months and the low six bits give 5.
        QTest::newRow("months, bits 7 and 6") << 197 << "5 Months";
        QTest::newRow("zero minutes") << 0 << "0 Mins";
        // 65 is 0b01000001: bit 6 alone gives Hours, count 1.
        QTest::newRow("hours") << 65 << "1 Hours";
        // Bit 7 alone gives Days; 63 is the largest count the six low bits can hold.
        QTest::newRow("largest days") << (128 + 63) << "63 Days";
    }
    void countAndUnit()
    {
        QFETCH(int, byte);
        QFETCH(QString, text);
        QCOMPARE(EventCountUnit::KorvoFormat2Str(quint8(byte)), text);
        // encode() must be the exact inverse of KorvoFormat2Str for canonical text.
        QCOMPARE(EventCountUnit::encode(text), std::optional<quint8>(quint8(byte)));
    }

    // A count the six bits cannot hold is refused, never masked into another count or spilled
    // into the unit bits.
    void countRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("64") << "64 Hours";
        QTest::newRow("negative") << "-1 Mins";
        QTest::newRow("fraction") << "1.5 Days";
        QTest::newRow("word") << "many Months";
    }
    void countRefusals()
    {
        QFETCH(QString, text);
        QString error;
        QVERIFY(!EventCountUnit::encode(text, &error));
        QVERIFY(error.contains(QStringLiteral("0 to 63")));
        // "--" and an empty cell are not refused; both encode as the zero byte, which reads back
        // as "0 Mins".
        QCOMPARE(EventCountUnit::encode(QStringLiteral("--")), std::optional<quint8>(0));
        QCOMPARE(EventCountUnit::encode(QString()), std::optional<quint8>(0));
    }

    // Every canonical step text parses back to its own bytes.
    void stepTexts_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("p");
        QTest::addColumn<QString>("text");
        // 161 is 0xA1: bit 7 set means Raise, bits 4 to 6 (010) give channel 3 once one is added,
        // the low nibble 1 means Close, and the parameter counts quarter seconds, so 6 gives 1.5
        // s.
        QTest::newRow("close raise ch 3") << 161 << 6 << "Close Raise Relay on Ch 3 for 1.5 sec(s)";
        QTest::newRow("close lower ch 1") << 1 << 1 << "Close Lower Relay on Ch 1 for 0.25 sec(s)";
        // Low nibble 7 means Open, channel bits 7 give Ch 8, and 255 quarter seconds give 63.75 s,
        // the longest time.
        QTest::newRow("open raise ch 8") << (0x80 | 0x70 | 7) << 255 << "Open Raise Relay on Ch 8 for 63.75 sec(s)";
        QTest::newRow("pause") << 2 << 8 << "Pause for 2 sec(s)";
        QTest::newRow("log") << 3 << 0 << "Log Meters";
        // For the alarm commands the parameter is the channel minus one, so 4 gives Ch 5 and 31
        // gives Ch 32.
        QTest::newRow("mute ch 5") << 4 << 4 << "Mute alarm reporting on Ch 5";
        QTest::newRow("unmute ch 32") << 5 << 31 << "Unmute alarm reporting on Ch 32";
        QTest::newRow("reset") << 6 << 0 << "Reset Voice/Web";
    }
    void stepTexts()
    {
        QFETCH(int, c);
        QFETCH(int, p);
        QFETCH(QString, text);
        QCOMPARE(EventSteps::Bytes2Action(quint8(c), quint8(p)), text);
        const auto step = EventSteps::parseStep(text);
        QVERIFY(step);
        QCOMPARE(int(step->command), c);
        QCOMPARE(int(step->parameter), p);
        // The action editor shows the step and builds the same bytes from what it shows.
        QCOMPARE(EventSteps::stepFromControls(EventSteps::controlsFor(quint8(c), quint8(p))),
                 std::optional(EventSteps::Step{quint8(c), quint8(p)}));
    }

    // Steps whose values the unit cannot hold are refused with the reason, never wrapped.
    void stepRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why");
        // The texts are lower case, so parseStep must match words without regard to case.
        QTest::newRow("relay channel 9") << "close raise relay on ch 9 for 1 sec(s)" << "from 1 to 8";
        QTest::newRow("relay channel 0") << "open lower relay on ch 0 for 1 sec(s)" << "from 1 to 8";
        QTest::newRow("alarm channel 0") << "mute alarm reporting on ch 0" << "from 1 to 32";
        QTest::newRow("time 64 s") << "pause for 64 sec(s)" << "63.75";
        QTest::newRow("negative time") << "close raise relay on ch 2 for -1 sec(s)" << "63.75";
        // An empty expected reason means the refusal must leave the reason empty.
        QTest::newRow("no time word") << "pause for" << "";
        QTest::newRow("close without relay") << "close alarm reporting on ch 2" << "";
        QTest::newRow("unknown") << "sing a song" << "";
    }
    void stepRefusals()
    {
        QFETCH(QString, text);
        QFETCH(QString, why);
        QString reason;
        QVERIFY(!EventSteps::parseStep(text, &reason));
        QVERIFY2(why.isEmpty() ? reason.isEmpty() : reason.contains(why), qPrintable(reason));
    }

    void sequences()
    {
        // Log Meters (3,0), then Pause with 8 quarter seconds (2,8); the zero pair that follows
        // ends the text, so the (1,1) after it is never shown.
        QCOMPARE(EventSteps::sequenceText(action({3, 0, 2, 8, 0, 0, 1, 1})), QStringLiteral("Log Meters, Pause for 2 sec(s)"));
        // A 255 command in the first step ends the sequence at once, even with a valid step after
        // it.
        QCOMPARE(EventSteps::sequenceText(action({255, 0, 3, 0})), QString());
        // A step the program does not know is left out, the sequence goes on.
        QCOMPARE(EventSteps::sequenceText(action({9, 0, 6, 0})), QStringLiteral("Reset Voice/Web"));

        // "and", "then" and commas all separate steps, and a trailing comma is allowed.
        auto check = EventSteps::validateSequence(QStringLiteral("mute alarm reporting on ch 5 and reset voice/web"));
        QVERIFY(check.ok());
        QCOMPARE(check.action, action({4, 4, 6, 0}));
        check = EventSteps::validateSequence(QStringLiteral("pause for 2 sec(s) then log meters,"));
        QCOMPARE(check.action, action({2, 8, 3, 0}));
        QCOMPARE(EventSteps::formatSequence(QStringLiteral("pause for 2 sec(s) then log meters")),
                 QStringLiteral("Pause for 2 sec(s), Log Meters"));
        QVERIFY(EventSteps::validateSequence(QString()).ok());

        // badStep is zero-based, so "dance" is step 1; a failed check returns an all-zero action,
        // not a partial one.
        check = EventSteps::validateSequence(QStringLiteral("log meters, dance, reset"));
        QCOMPARE(check.badStep, 1);
        QCOMPARE(check.badText, QStringLiteral("dance"));
        QCOMPARE(check.action, action({}));

        // An eighth step has no place in the record: refused rather than dropped.
        check = EventSteps::validateSequence(QStringList(8, QStringLiteral("log meters")).join(','));
        // Index 7 is the eighth step, the first one without room in the record.
        QCOMPARE(check.badStep, 7);
        QVERIFY(check.why.contains(QStringLiteral("seven")));
    }

    void injectAction_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty") << "" << 0 << "Log Meters,";
        // Caret 15 is the full length of "Reset Voice/Web", so the new step is appended after ",
        // ".
        QTest::newRow("at the end") << "Reset Voice/Web" << 15 << "Reset Voice/Web, Log Meters,";
        // Caret 16 falls just after the first comma, so the new step goes between the two existing
        // steps.
        QTest::newRow("between") << "Reset Voice/Web, Pause for 1 sec(s)" << 16 << "Reset Voice/Web, Log Meters, Pause for 1 sec(s)";
    }
    void injectAction()
    {
        QFETCH(QString, cell);
        QFETCH(int, caret);
        QFETCH(QString, result);
        QCOMPARE(EventSteps::InjectAction(cell, caret, QStringLiteral("Log Meters")), result);
    }

    void types()
    {
        using EventRecords::EventType;
        // Judging by these three cases, a zero second byte gives a One-Shot, a zero count in the
        // first byte with a nonzero second gives Repeating, and nonzero counts in both give
        // Specific.
        QCOMPARE(EventRecords::typeOf(3 | 0x40, 0), EventType::OneShot);
        QCOMPARE(EventRecords::typeOf(0xC0, 0x41), EventType::Repeating);
        QCOMPARE(EventRecords::typeOf(1, 2), EventType::Specific);
    }

    void dates()
    {
        const QDateTime may(QDate(2000, 5, 6), QTime(10, 30), Qt::LocalTime);
        // The year 2000 stands for "every year" and is shown as XXXX in both the grid form and the
        // show form.
        QCOMPARE(EventRecords::gridDate(may), QStringLiteral("05/06/XXXX 10:30"));
        QCOMPARE(EventRecords::fromGridDate(QStringLiteral("05/06/XXXX 10:30")), std::optional(may));
        QCOMPARE(EventRecords::showDate(may.addSecs(7)), QStringLiteral("XXXX-05-06 10:30:07"));
        // An invalid QDateTime is shown as the every-year start of January 1, midnight.
        QCOMPARE(EventRecords::showDate(QDateTime()), QStringLiteral("XXXX-01-01 00:00:00"));
        QCOMPARE(EventRecords::showDate(QDateTime(QDate(2031, 12, 24), QTime(6, 5), Qt::LocalTime)),
                 QStringLiteral("2031-12-24 06:05:00"));
        // The 29th of February every year is kept in 2000, a leap year.
        QCOMPARE(EventRecords::fromGridDate(QStringLiteral("02/29/XXXX 08:00"))->date(), QDate(2000, 2, 29));
        QVERIFY(!EventRecords::fromGridDate(QStringLiteral("13/01/2020 00:00")));
        QVERIFY(!EventRecords::fromGridDate(QStringLiteral("garbage")));

        QVERIFY(EventRecords::startFits(EventRecords::lastStart()));
        QVERIFY(!EventRecords::startFits(EventRecords::lastStart().addSecs(1)));
        QVERIFY(EventRecords::startFits(EventRecords::firstStart()));
        QVERIFY(!EventRecords::startFits(EventRecords::firstStart().addSecs(-1)));
        // 1931-12-13 20:45:52 is 2^31 seconds before midnight on 2000-01-01.
        QCOMPARE(EventRecords::firstStart(), QDateTime(QDate(1931, 12, 13), QTime(20, 45, 52), Qt::LocalTime));
    }

    // The worked bytes of the event area into records.
    void downloadedItems()
    {
        const UnitMemoryMap map = UnitMemoryMap::LoadSEEPromAddrEvents(0);
        EventList events;
        QByteArray enable(16, '\0');
        // Bit 2 of the first enable byte belongs to event 3 (index 2), which is then stored as
        // 255; all other events stay at 0.
        enable[0] = char(1 << 2);
        QVERIFY(EventRecords::ProcessDownloadedEvents(events, map, enable, 4890));
        for (int e = 0; e < 128; ++e)
            QCOMPARE(events[size_t(e)].Enabled, quint8(e == 2 ? 255 : 0));

        QByteArray stamps(128, '\0');
        stamps[4] = char(60); // event 34: one minute after the start of 2000
        // This item starts 128 bytes into the stamps and holds four bytes per event, so it begins
        // with event 33 and offset 4 is the low byte of event 34.
        QVERIFY(EventRecords::ProcessDownloadedEvents(events, map, stamps, 2586 + 128));
        QCOMPARE(events[33].TimeDate, QDateTime(QDate(2000, 1, 1), QTime(0, 1), Qt::LocalTime));

        QByteArray durations(128, char(197));
        QVERIFY(EventRecords::ProcessDownloadedEvents(events, map, durations, 2330));
        QCOMPARE(events[127].Duration, QStringLiteral("5 Months"));

        // A short or misplaced answer changes nothing.
        const EventList before = events;
        // 127 bytes is one short of the periods item at 2458, so nothing is applied.
        QVERIFY(!EventRecords::ProcessDownloadedEvents(events, map, QByteArray(127, char(255)), 2458));
        // 2331 is not the start of any item, so the whole answer is refused.
        QVERIFY(!EventRecords::ProcessDownloadedEvents(events, map, QByteArray(128, char(255)), 2331));
        for (int e = 0; e < 128; ++e)
            QCOMPARE(events[size_t(e)].Period, before[size_t(e)].Period);
    }

    // Records to every item's bytes and back, on both variants, give the same records.
    void itemRoundTrip_data()
    {
        QTest::addColumn<int>("hardwareId");
        QTest::newRow("Korvo") << 0;
        QTest::newRow("LM6") << 1;
    }
    void itemRoundTrip()
    {
        QFETCH(int, hardwareId);
        const UnitMemoryMap map = UnitMemoryMap::LoadSEEPromAddrEvents(hardwareId);
        const EventList events = randomEvents(7);
        EventList back;
        // Each transfer item of this variant's map is encoded and then decoded on its own, which
        // also checks that item lengths and addresses match.
        for (const MemoryItem &item : map.transferItems()) {
            const auto bytes = EventRecords::itemBytes(events, item);
            QVERIFY(bytes);
            QCOMPARE(bytes->size(), item.length);
            QVERIFY(EventRecords::ProcessDownloadedEvents(back, map, *bytes, item.address));
        }
        for (int e = 0; e < 128; ++e) {
            // Duration, period, type and enable are compared through the show text, and time and
            // action are compared directly.
            QCOMPARE(EventRecords::showLine(e + 1, back[size_t(e)]), EventRecords::showLine(e + 1, events[size_t(e)]));
            QCOMPARE(back[size_t(e)].TimeDate, events[size_t(e)].TimeDate);
            QCOMPARE(back[size_t(e)].Action, events[size_t(e)].Action);
        }
    }

    void itemRefusals()
    {
        const UnitMemoryMap map = UnitMemoryMap::LoadSEEPromAddrEvents(0);
        EventList events;
        events[9].Period = QStringLiteral("70 Hours");
        events[40].TimeDate = QDateTime(QDate(2070, 1, 1), QTime(0, 0), Qt::LocalTime);
        QString error;
        // The error names the event one-based, so index 9 becomes "Event 10:".
        QVERIFY(!EventRecords::itemBytes(events, *map.itemAt(2458), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Event 10:")), qPrintable(error));
        // A bad period blocks only the periods item; the durations item still encodes.
        QVERIFY(EventRecords::itemBytes(events, *map.itemAt(2330)));
        QVERIFY(!EventRecords::itemBytes(events, *map.itemAt(2586 + 128), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Event 41:")), qPrintable(error));
    }

    // Changes only: the period of event 5 from 2 Hours to 2 Days sends the periods item alone.
    void changedItems()
    {
        const UnitMemoryMap map = UnitMemoryMap::LoadSEEPromAddrEvents(0);
        EventList events = randomEvents(3);
        events[4].Period = QStringLiteral("2 Hours");
        EventSnapshot snapshot;
        // The snapshot is taken before the edit; itemChanged compares the records against it.
        snapshot.take(events);
        events[4].Period = QStringLiteral("2 Days");
        QStringList changed;
        for (const MemoryItem &item : map.transferItems()) {
            if (snapshot.itemChanged(events, item))
                changed << QString::number(item.address);
        }
        QCOMPARE(changed, QStringList{QStringLiteral("2458")});
        // EventCompare returns true when the range matches the snapshot, so only event 5's period
        // (index 4, count 1) differs.
        QVERIFY(snapshot.EventCompare(events, EventSnapshot::Field::Duration, 0, 128));
        QVERIFY(!snapshot.EventCompare(events, EventSnapshot::Field::Period, 4, 1));
        QVERIFY(snapshot.EventCompare(events, EventSnapshot::Field::Period, 5, 123));
    }
};

KORVO_TEST(EventCodecTest)
#include "tst_eventcodec.moc"
