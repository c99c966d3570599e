/*
 * Checks the software log's delivery rules apart from any site. The first checks are on
 * CheckDeliveryConditions, which decides when a scheduled or size-triggered delivery is due. Then
 * come the text emailBody builds around an HTML or a plain log, and how LogArchive names, ages and
 * sanitises archive files. The deliveries helper plays the log timer's part: on each call it
 * passes the last delivery, the tick before and the current tick, so each schedule test reads as a
 * list of delivery times. The archive test works in a temporary folder that goes away with it.
 */
#include "LogArchive.h"
#include "LogDelivery.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the log timer's delivery test once a minute (each tick `lateSeconds` later than the one
// before drifts) from `start` for `minutes`, delivering whenever it is due, as the timer does
// after a connection at `start`; the times of the deliveries.
QStringList deliveries(int option, std::array<quint8, 2> details, const QDateTime &start, int minutes,
                       int driftSeconds = 0, qint64 logSize = 0, int sizeLimit = 100)
{
    QStringList out;
    // Moves only when a delivery happens, so the hourly rows count from start until the first
    // delivery and from that delivery after it.
    QDateTime last = start;
    // The tick before now; a fixed-time option is due when its time falls between previous and
    // now, which is why ticks at hh:00:30 report hh:00.
    QDateTime previous = start;
    QDateTime now = start;
    for (int m = 0; m < minutes; ++m) {
        // With a drift of 1, tick n sits n seconds off the minute grid: tick 1279 from 10:20:30 is
        // 08:00:49 next morning, still the first tick past 08:00.
        now = now.addSecs(60 + driftSeconds);
        if (LogDelivery::CheckDeliveryConditions({option, details, last, previous, now, logSize, sizeLimit})) {
            // Seconds are dropped, so a tick at 11:20:30 compares as "11:20".
            out << now.toString(QStringLiteral("ddd dd HH:mm"));
            last = now;
        }
        // Set after the check so the next call sees this tick as its previous one.
        previous = now;
    }
    return out;
}

} // namespace

// When a log is delivered, what its e-mail says, and how it is archived.
class LogDeliveryTest : public QObject
{
    Q_OBJECT

private slots:
    void deliveriesFallOnTheirMinute_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("day");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("drift");
        QTest::addColumn<QStringList>("expected");
        // Friday 1 March 2024, 10:20:30.
        const QDateTime friday(QDate(2024, 3, 1), QTime(10, 20, 30));
        // The 60th tick lands at 11:20:30 and the 120th at 12:20:30; 130 ticks stop at 12:30:30,
        // before a third.
        QTest::newRow("every hour counts from the connection") << 1 << 0 << 0 << friday << 130 << 0
                                                              << QStringList{"Fri 01 11:20", "Fri 01 12:20"};
        // Option 2, every three hours: 400 ticks reach 17:00:30, so only 13:20 and 16:20 fall
        // inside.
        QTest::newRow("every 3 hours") << 2 << 0 << 0 << friday << 400 << 0
                                       << QStringList{"Fri 01 13:20", "Fri 01 16:20"};
        // Option 4 takes its hour from the first detail byte and fires once each morning.
        QTest::newRow("every day at 08:00, once a day") << 4 << 8 << 0 << friday << 2 * 24 * 60 << 0
                                                        << QStringList{"Sat 02 08:00", "Sun 03 08:00"};
        // 1300 ticks of 61 s cover about 22 hours, one morning, and still give exactly one
        // delivery.
        QTest::newRow("a timer a little late each minute") << 4 << 8 << 0 << friday << 1300 << 1
                                                           << QStringList{"Sat 02 08:00"};
        // For option 5 the second byte is a weekday index; from a Friday the first Monday is three
        // days on.
        QTest::newRow("every week on Monday (index 1) at 06:00") << 5 << 6 << 1 << friday << 8 * 24 * 60 << 0
                                                                  << QStringList{"Mon 04 06:00"};
        // Option 6 counts the day byte from zero: 14 gives the 15th.
        QTest::newRow("every month on the 15th at 08:00") << 6 << 8 << 14 << friday << 20 * 24 * 60 << 0
                                                          << QStringList{"Fri 15 08:00"};
        QTest::newRow("disabled") << 0 << 0 << 0 << friday << 3000 << 0 << QStringList{};
        QTest::newRow("an unknown option") << 9 << 0 << 0 << friday << 3000 << 0 << QStringList{};
    }
    void deliveriesFallOnTheirMinute()
    {
        QFETCH(int, option);
        QFETCH(int, hour);
        QFETCH(int, day);
        QFETCH(QDateTime, start);
        QFETCH(int, minutes);
        QFETCH(int, drift);
        QFETCH(QStringList, expected);
        QCOMPARE(deliveries(option, {quint8(hour), quint8(day)}, start, minutes, drift), expected);
    }

    void sizeLimitGuardsAndALateTick()
    {
        const QDateTime t(QDate(2024, 3, 1), QTime(9, 0));
        // A tick that came 100 s after the one before still finds 08:00 between them.
        const QDateTime before(QDate(2024, 3, 2), QTime(7, 59, 30));
        // 07:59:30 to 08:01:10 contains 08:00, so a late tick still delivers.
        QVERIFY(LogDelivery::CheckDeliveryConditions({4, {8, 0}, t, before, before.addSecs(100), 0, 100}));
        // The next tick's span, 08:01:10 to 08:02:10, lacks 08:00, so the hour is not delivered
        // twice.
        QVERIFY(!LogDelivery::CheckDeliveryConditions({4, {8, 0}, t, before.addSecs(100), before.addSecs(160), 0, 100}));
        // Option 7 delivers on size in KB: 100 × 1024 = 102400 bytes, reached exactly here.
        QVERIFY(LogDelivery::CheckDeliveryConditions({7, {}, t, t, t.addSecs(61), 102400, 100}));
        QVERIFY(!LogDelivery::CheckDeliveryConditions({7, {}, t, t, t.addSecs(61), 102399, 100}));
        // At the limit but only 60 s after t it does not deliver; 61 s above did.
        QVERIFY(!LogDelivery::CheckDeliveryConditions({7, {}, t, t, t.addSecs(60), 102400, 100}));
        // An hour byte of 24 gives no delivery here.
        QVERIFY(!LogDelivery::CheckDeliveryConditions({4, {24, 0}, t, t, t.addSecs(3600), 0, 100}));
    }

    void emailBodyKeepsTheHtmlHead()
    {
        const QString log = QStringLiteral("<html><head><title>x</title></head><body><table><tr><td>1</td></tr>\r\n");
        const QString body = LogDelivery::emailBody(log, QStringLiteral("html"), 4, {8, 0}, 100);
        // The log's head comes first, then the message text.
        QVERIFY(body.startsWith(QLatin1String("<html><head><title>x</title></head>Your KorvoController software")));
        QVERIFY(body.contains(QLatin1String("interval:<br/>Every day at 08:00<br/><br/>If you would like")));
        // A row of 100 '=' separates the message from the log, whose own <body> tag follows.
        QVERIFY(body.contains(QLatin1String("archived.<br/><br/>") + QString(100, QLatin1Char('=')) + QLatin1String("<br/><body>")));
        QVERIFY(body.endsWith(QLatin1String("</tr>\r\n</body></html>")));

        // A CSV log has no head: the text comes first, with CRLF line ends, and the log last.
        const QString plain = LogDelivery::emailBody(QStringLiteral("a,b\r\n"), QStringLiteral("csv"), 7, {}, 100);
        QVERIFY(plain.startsWith(QLatin1String("Your KorvoController")));
        // Option 7 describes the size limit in place of a time.
        QVERIFY(plain.contains(QLatin1String("\r\nOn reaching size limit of 100 KBs\r\n")));
        QVERIFY(plain.endsWith(QLatin1String("\r\na,b\r\n")));
        // A log whose head is missing still goes whole.
        QVERIFY(LogDelivery::emailBody(QStringLiteral("<tr>1</tr>"), QStringLiteral("html"), 1, {}, 1)
                    .startsWith(QLatin1String("Your KorvoController")));
    }

    void archivesAreNamedUniquelyAndAgedByTheirOwnPrefix()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("Site A Software Log.html"));
        const QDateTime at(QDate(2024, 3, 3), QTime(14, 5));
        // Archiving takes the log away, so it is written afresh before each of two archives in the
        // same minute.
        for (int i = 0; i < 2; ++i) {
            QFile f(log);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("entry");
            f.close();
            QVERIFY(!LogArchive::archive(log, at, nullptr).isEmpty());
        }
        QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        // Each name joins the log's base name, "Archived Software Log" and the day, month, year,
        // hours and minutes; the second archive of the minute gets " (1)" and does not overwrite
        // the first.
        QCOMPARE(names, (QStringList{"Site A Software Log Archived Software Log 03032024 1405 (1).html",
                                     "Site A Software Log Archived Software Log 03032024 1405.html"}));

        // A label with a wildcard deletes only its own archives.
        const QString starLog = dir.filePath(QStringLiteral("S* Software Log.html"));
        QFile(dir.filePath(QStringLiteral("S* Software Log Archived Software Log 01012020 0000.html"))).open(QIODevice::WriteOnly);
        // Three days on only that file goes: '*' is matched literally and does not take the Site A
        // archives.
        QCOMPARE(LogArchive::deleteOldArchives(starLog, 1, QDateTime::currentDateTime().addDays(3)), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
        // Age comes from the files themselves, not from the time in their names: at the current
        // time none is a day old.
        QCOMPARE(LogArchive::deleteOldArchives(log, 1, QDateTime::currentDateTime()), 0);
        // Two days on both Site A archives go; the result is the number deleted.
        QCOMPARE(LogArchive::deleteOldArchives(log, 1, QDateTime::currentDateTime().addDays(2)), 2);

        // Dots, slashes and the newline do not survive, so a label cannot climb out of the folder
        // or break a line.
        QCOMPARE(LogArchive::safeFileNamePart(QStringLiteral("../etc/x\n")), QStringLiteral("__etc_x_"));
    }
};

KORVO_TEST(LogDeliveryTest)
#include "tst_logdelivery.moc"
