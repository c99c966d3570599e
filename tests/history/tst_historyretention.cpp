/*
 * Checks how long the history keeps its readings. A store gets one reading a day, the day count is
 * written to an INI options file, and HistoryRetention prunes at a manual clock. The remaining
 * slots check the range rules of days and setDays and the quoting of CSV lines. Each slot works in
 * its own temporary folder.
 */
#include "Clock.h"
#include "HistoryCsv.h"
#include "HistoryRetention.h"
#include "HistoryStore.h"
#include "IniFile.h"
#include "TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

// How long the history keeps its readings, at a clock the test sets, and the text forms of
// what it gives out.
class HistoryRetentionTest : public QObject
{
    Q_OBJECT

    static QDateTime day(int n) { return QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC).addDays(n); }

private slots:
    // Each row gives the text stored as HistoryDays and how many of the ten readings survive one
    // prune at day(10).
    void prunesWhatIsOlderThanTheKeptDays_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("keptReadings");
        // One reading a day from day 0 to day 9; the clock stands at day 10.
        QTest::newRow("three days") << QStringLiteral("3") << 3;
        // Zero keeps everything; a missing, negative or too large value falls back to the default,
        // which here also keeps all ten.
        QTest::newRow("zero keeps all") << QStringLiteral("0") << 10;
        QTest::newRow("unset: the default month") << QString() << 10;
        QTest::newRow("nonsense: the default") << QStringLiteral("-4") << 10;
        QTest::newRow("beyond the largest: the default") << QStringLiteral("99999") << 10;
    }

    void prunesWhatIsOlderThanTheKeptDays()
    {
        QFETCH(QString, stored);
        QFETCH(int, keptReadings);
        QTemporaryDir dir;
        const QString options = dir.filePath(QStringLiteral("KWO.kwo"));
        // For the unset row nothing is written, so the option is missing from the file.
        if (!stored.isNull())
            WriteIniValue(QStringLiteral("KorvoController"), QStringLiteral("HistoryDays"), stored, options);
        HistoryStore store(dir.filePath(QStringLiteral("history.sqlite")), {});
        for (int d = 0; d < 10; ++d)
            QVERIFY(store.record(QStringLiteral("S"), day(d), QString(), {{0, double(d), false, false, false, 255}}));
        ManualClock clock(day(10));
        HistoryRetention retention(store, clock, options);
        retention.pruneStep();
        const auto rows = store.readings(QStringLiteral("S"), 0, day(-1), day(11));
        QCOMPARE(int(rows.size()), keptReadings);
        // The newest reading, at day(9), stays in every row.
        QCOMPARE(rows.back().time, day(9));

        // The clock moves on a day: a day more goes.
        if (stored == QStringLiteral("3")) {
            // With three days kept, the cutoff moves from day(7) to day(8), so the reading of
            // day(7) goes.
            clock.set(day(11));
            QCOMPARE(retention.pruneStep(), 1);
        }
    }

    void daysAreStoredWithinTheirRange()
    {
        QTemporaryDir dir;
        const QString options = dir.filePath(QStringLiteral("KWO.kwo"));
        QCOMPARE(HistoryRetention::days(options), HistoryRetention::DefaultDays);
        HistoryRetention::setDays(options, 7);
        QCOMPARE(HistoryRetention::days(options), 7);
        // A value above the range comes back as MaxDays.
        HistoryRetention::setDays(options, 1000000);
        QCOMPARE(HistoryRetention::days(options), HistoryRetention::MaxDays);
    }

    void csvFieldsAreQuotedWhereTheyMustBe_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("line");
        // Lines end in CR LF and an empty field stays empty. A field is quoted only when it holds
        // a comma, a quote or a line break, and inner quotes are doubled.
        QTest::newRow("plain") << QStringList{"Pump", "3", ""} << QStringLiteral("Pump,3,\r\n");
        QTest::newRow("comma") << QStringList{"North, East"} << QStringLiteral("\"North, East\"\r\n");
        QTest::newRow("quote") << QStringList{"The \"old\" pump"} << QStringLiteral("\"The \"\"old\"\" pump\"\r\n");
        QTest::newRow("line break") << QStringList{"a\r\nb", "c"} << QStringLiteral("\"a\r\nb\",c\r\n");
    }

    void csvFieldsAreQuotedWhereTheyMustBe()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, line);
        QCOMPARE(HistoryCsv::line(fields), line);
    }
};

KORVO_TEST(HistoryRetentionTest)
#include "tst_historyretention.moc"
