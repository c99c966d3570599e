/*
 * Feeds PollAnswer::parse eight readings followed by a tail in the layout chosen by the second
 * argument, 0 or 8 here. It then checks the fields split out of the answer, including single raw
 * bytes that equal the comma separator. Data rows give each tail together with the expected field
 * count and values. raw() keeps the zero bytes embedded in those tails. UnitClock's text parsing
 * and its behind check are tested alongside.
 */
#include "PollAnswer.h"
#include "TestRegistry.h"
#include "UnitClock.h"

#include <QTest>

// Poll answers in both layouts, including raw bytes that happen to equal the separator.
class TestPollAnswer : public QObject
{
    Q_OBJECT

    static QByteArray readings() { return "1,2.5,3,4,5,6,7,-8,"; }

    // A literal with its embedded zero bytes, without the terminating one.
    template<qsizetype N>
    static QByteArray raw(const char (&text)[N])
    {
        // N counts the literal's terminating zero, so N - 1 keeps every embedded zero byte, which
        // a C-string constructor would stop at. For example, raw(",,") is two bytes.
        return QByteArray(text, N - 1);
    }

private slots:
    void korvoLayout_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("leds");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("raise");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QByteArray>("clock");
        QTest::addColumn<int>("flags"); // -1: no flags field
        QTest::addColumn<bool>("changed");
        // Eight readings plus six tail fields make fourteen. The last field's two bytes are the
        // changed high and low bytes checked below.
        QTest::newRow("all fourteen") << raw("\x05,\x01\x02,\x07,12:00:00 12/12/26,\x04,\x81\x10") << 14 << 5
                                      << 1 << 2 << 7 << QByteArray("12:00:00 12/12/26") << 4 << true;
        // With only three tail fields the count is eleven, there is no clock or flags field, and
        // no memory change is reported.
        QTest::newRow("eleven are extended") << raw("\x05,\x01\x02,\x07") << 11 << 5 << 1 << 2 << 7
                                             << QByteArray() << -1 << false;
        // Empty lamp and relay fields read as zero, and zero bytes in the later fields still count
        // as fields.
        QTest::newRow("empty lamps and relays") << raw(",,\x03,t,\x00,\x00\x00") << 14 << 0 << 0 << 0 << 3
                                                << QByteArray("t") << 0 << false;
        // A lamp byte equal to the comma looks like an extra separator. The parser still reads it
        // as the value 44 and keeps the count at fourteen.
        QTest::newRow("lamp byte is a comma") << raw(",,\x01\x02,\x07,c,\x00,\x00\x00") << 14 << int(',') << 1 << 2
                                              << 7 << QByteArray("c") << 0 << false;
        // Here the counter byte is the comma, and the count comes out at 13 with a flags byte of
        // 1.
        QTest::newRow("counter byte is a comma") << raw("\x05,\x01\x02,,,c,\x01") << 13 << 5 << 1 << 2
                                                 << int(',') << QByteArray("c") << 1 << false;
    }

    void korvoLayout()
    {
        QFETCH(QByteArray, tail);
        QFETCH(int, fields);
        const auto a = PollAnswer::parse(readings() + tail, 0);
        QVERIFY(a);
        QCOMPARE(a->fieldCount, fields);
        // The comma after the eighth reading separates the readings from the tail, so exactly
        // eight readings are split out.
        QCOMPARE(a->readings, QByteArray("1,2.5,3,4,5,6,7,-8").split(','));
        QTEST(int(a->leds), "leds");
        QTEST(int(a->lowerRelays), "lower");
        QTEST(int(a->raiseRelays), "raise");
        QTEST(int(a->alarmCounter), "counter");
        QTEST(a->clock, "clock");
        QFETCH(int, flags);
        QCOMPARE(a->hasFlags, flags >= 0);
        if (flags >= 0)
            QCOMPARE(int(a->flags), flags);
        QTEST(a->memoryChanged(), "changed");
        if (a->memoryChanged()) {
            QCOMPARE(int(a->changedHigh), 0x81);
            QCOMPARE(int(a->changedLow), 0x10);
        }
    }

    void lm6Layout()
    {
        // In layout 8 a temperature field follows the readings, then lamps, lower relays, alarm
        // counter, clock and a last byte. Raise relays are not sent in this layout.
        const auto a = PollAnswer::parse(readings() + raw("1072.5,\x09,\x03,\x02,12:00:00 01/01/27,\x01"), 8);
        QVERIFY(a);
        QCOMPARE(a->temperature, QByteArray("1072.5"));
        QCOMPARE(int(a->leds), 9);
        QCOMPARE(int(a->lowerRelays), 3);
        QCOMPARE(int(a->raiseRelays), 0); // the appended zero
        QCOMPARE(int(a->alarmCounter), 2);
        QVERIFY(a->logNow());
        QVERIFY(!a->memoryChanged());
    }

    void shortAnswersAreCorrupted()
    {
        // Answers with too few fields are rejected: two tail fields after the readings, an empty
        // answer, and in layout 8 nine commas with no values.
        QVERIFY(!PollAnswer::parse("1,2,3,4,5,6,7,8,\x01,\x02", 0));
        QVERIFY(!PollAnswer::parse("", 0));
        QVERIFY(!PollAnswer::parse(",,,,,,,,,", 8));
    }

    void unitClockTexts()
    {
        QCOMPARE(UnitClock::parse("21:20:13 12/12/26")->toString(Qt::ISODate), QStringLiteral("2026-12-12T21:20:13"));
        // The time may lack seconds and the date may use dashes with a four-digit year.
        QCOMPARE(UnitClock::parse("08:05 12-31-1999")->date().year(), 2099); // years before 2000 move a century on
        QVERIFY(!UnitClock::parse("soon"));
        const QDateTime pc(QDate(2026, 12, 12), QTime(10, 0, 20));
        // The PC clock reads 10:00:20. Being five seconds behind does not count as behind, fifteen
        // seconds does, and being ten seconds ahead does not.
        QVERIFY(!UnitClock::check("10:00:15 12/12/26", pc)->behind);
        QVERIFY(UnitClock::check("10:00:05 12/12/26", pc)->behind);
        QVERIFY(!UnitClock::check("10:00:30 12/12/26", pc)->behind); // the unit is ahead
    }
};

KORVO_TEST(TestPollAnswer)
#include "tst_pollanswer.moc"
