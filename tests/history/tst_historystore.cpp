/*
 * Exercises the readings history store on a real SQLite file, using millisecond offsets from one
 * base moment as poll times so every expected row can be worked out in the test. Readings go in
 * per site and poll through record and come back through readings, buckets and changes; prune
 * removes them by time. Each read is compared with the same data computed directly in the test.
 * The folder and the collected problem reports are members shared by all slots, so init clears the
 * reports and deletes the file before every slot.
 */
#include "HistoryStore.h"
#include "TestRegistry.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The history store on a real SQLite database in a temporary folder.
class HistoryStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QStringList problems;

    QString path() const { return dir.filePath(QStringLiteral("history.sqlite")); }
    HistoryStore::ProblemReport report()
    {
        return [this](const QString &message) { problems << message; };
    }
    static QDateTime at(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(1796000000000 + ms, Qt::UTC); }

private slots:
    // Runs before each slot; without removing the file, an earlier slot's readings would still be
    // in the shared database.
    void init()
    {
        problems.clear();
        QFile::remove(path());
    }

    void keepsEveryReadingInOrder()
    {
        HistoryStore store(path(), report());
        QVERIFY(store.isOpen());
        for (int poll = 0; poll < 50; ++poll) {
            QList<HistoryStore::Reading> readings;
            for (int ch = 0; ch < 32; ++ch)
                readings.push_back({ch, poll * 0.5 + ch, poll % 2 == 0, ch == 3, ch == 4, poll == 7 ? 2 : 0});
            QVERIFY(store.record(QStringLiteral("Pump"), at(poll * 500), QStringLiteral("12:00:%1").arg(poll), readings));
        }
        QVERIFY(store.record(QStringLiteral("Annex"), at(0), QStringLiteral("x"), {{0, 1, false, false, false, 0}}));
        QCOMPARE(store.sites(), (QStringList{"Annex", "Pump"}));

        // The last poll is at 24500 and the span ends at 25000, so all 50 rows of channel 3 come
        // back, one per poll in time order.
        const auto rows = store.readings(QStringLiteral("Pump"), 3, at(0), at(50 * 500));
        QCOMPARE(int(rows.size()), 50);
        for (int poll = 0; poll < 50; ++poll) {
            QCOMPARE(rows[size_t(poll)].time, at(poll * 500));
            QCOMPARE(rows[size_t(poll)].unitTime, QStringLiteral("12:00:%1").arg(poll));
            QCOMPARE(rows[size_t(poll)].reading.value, poll * 0.5 + 3);
            QCOMPARE(rows[size_t(poll)].reading.status, poll % 2 == 0);
            QVERIFY(rows[size_t(poll)].reading.raise);
            QVERIFY(!rows[size_t(poll)].reading.lower);
            QCOMPARE(rows[size_t(poll)].reading.alarm, poll == 7 ? 2 : 0);
        }
        // The span is half open, and another site's channel is not mixed in.
        QCOMPARE(int(store.readings(QStringLiteral("Pump"), 3, at(500), at(1500)).size()), 2);
        QCOMPARE(int(store.readings(QStringLiteral("Annex"), 3, at(0), at(50 * 500)).size()), 0);
        QVERIFY(problems.isEmpty());
    }

    void aFirstStartMakesTheDataFolder()
    {
        // Neither folder exists yet, and the first one has a space in its name.
        HistoryStore store(dir.filePath(QStringLiteral("new home/data/history.sqlite")), report());
        QVERIFY(store.isOpen());
        QVERIFY(store.record(QStringLiteral("S"), at(0), QString(), {{0, 1, false, false, false, 0}}));
        QVERIFY(problems.isEmpty());
    }

    void bucketsAgreeWithAPlainComputation_data()
    {
        QTest::addColumn<qint64>("bucketMs");
        // A pause in the polling after the first thousand polls: buckets with nothing in them.
        QTest::addColumn<qint64>("gapMs");
        // Where the buckets begin: 1234 is within a minute, 40000 and -20000 at the start of one.
        QTest::addColumn<qint64>("fromMs");
        // Buckets of 500 ms match the poll spacing, so each holds one reading.
        QTest::newRow("one reading a bucket") << qint64(500) << qint64(0) << qint64(1234);
        QTest::newRow("a minute") << qint64(60000) << qint64(0) << qint64(1234);
        QTest::newRow("uneven") << qint64(7300) << qint64(0) << qint64(1234);
        // Ten million ms covers every poll, so one bucket holds them all.
        QTest::newRow("all in one") << qint64(10000000) << qint64(0) << qint64(1234);
        QTest::newRow("a gap of one bucket") << qint64(60000) << qint64(90000) << qint64(1234);
        // After poll 999 there is an hour's pause, far wider than a 7300 ms bucket. The empty
        // buckets in it are not returned, because the expected map holds only filled ones and the
        // sizes must match.
        QTest::newRow("a gap of many buckets") << qint64(7300) << qint64(3600000) << qint64(1234);
        QTest::newRow("a gap inside a bucket") << qint64(10000000) << qint64(3600000) << qint64(1234);
        // Whole minutes from the start of one: the summaries, and the readings of the last minute.
        QTest::newRow("summed minutes") << qint64(60000) << qint64(0) << qint64(40000);
        // Buckets start 20 s before the first reading, so bucket 0 covers -20000 to 100000 and
        // holds polls 0 to 199.
        QTest::newRow("summed minutes before the first reading") << qint64(120000) << qint64(0) << qint64(-20000);
        QTest::newRow("summed minutes across a gap") << qint64(300000) << qint64(3600000) << qint64(40000);
    }

    void bucketsAgreeWithAPlainComputation()
    {
        QFETCH(qint64, bucketMs);
        QFETCH(qint64, gapMs);
        QFETCH(qint64, fromMs);
        HistoryStore store(path(), report());
        // A fixed seed gives the same values on every run.
        QRandomGenerator random(18);
        std::vector<double> values;
        // Polls are 500 ms apart, and from poll 1000 on they are shifted by the gap: with gapMs
        // 90000, poll 1000 lands at 590000 instead of 500000.
        const auto pollMs = [gapMs](int poll) { return poll * 500 + (poll >= 1000 ? gapMs : 0); };
        for (int poll = 0; poll < 2000; ++poll) {
            values.push_back(random.bounded(1000.0) - 500);
            // Another channel of the same polls and another site must stay out of the buckets.
            QVERIFY2(store.record(QStringLiteral("S"), at(pollMs(poll)), QString(),
                                  {{5, values.back(), false, false, false, 0}, {6, 1e6, false, false, false, 0}}),
                     qPrintable(problems.join(QLatin1Char('\n'))));
            if (poll % 100 == 0)
                QVERIFY(store.record(QStringLiteral("T"), at(pollMs(poll)), QString(), {{5, -1e6, false, false, false, 0}}));
        }
        const QDateTime from = at(fromMs);
        const QDateTime to = at(pollMs(2000));
        const auto buckets = store.buckets(QStringLiteral("S"), 5, from, to, bucketMs);
        // Expected buckets are keyed by index and hold only filled ones. Readings before from are
        // dropped, so with fromMs 1234, polls 0 to 2 are left out.
        std::map<qint64, std::vector<double>> expected;
        for (int poll = 0; poll < 2000; ++poll) {
            const qint64 ms = pollMs(poll);
            if (ms >= fromMs)
                expected[(ms - fromMs) / bucketMs].push_back(values[size_t(poll)]);
        }
        QCOMPARE(buckets.size(), expected.size());
        size_t i = 0;
        for (const auto &[index, inBucket] : expected) {
            const HistoryStore::Bucket &b = buckets[i++];
            // Buckets are aligned to from, not to the clock: with 7300 ms buckets from 1234,
            // bucket 1 begins at 8534.
            QCOMPARE(b.start, from.addMSecs(index * bucketMs));
            QCOMPARE(b.count, int(inBucket.size()));
            QCOMPARE(b.minimum, *std::min_element(inBucket.begin(), inBucket.end()));
            QCOMPARE(b.maximum, *std::max_element(inBucket.begin(), inBucket.end()));
            double sum = 0;
            for (double v : inBucket)
                sum += v;
            // The mean is compared within a tolerance because the store may sum in another order.
            QVERIFY(qAbs(b.mean - sum / double(inBucket.size())) < 1e-9);
        }
    }

    // The minute summaries follow a clock set back and a pruning that ends within a minute.
    void summariesFollowTheClockAndThePruning()
    {
        HistoryStore store(path(), report());
        const qint64 minuteStart = 40000; // at(40000) begins a minute
        std::vector<std::pair<qint64, double>> kept;
        const auto keep = [&](qint64 ms, double v) {
            QVERIFY(store.record(QStringLiteral("S"), at(minuteStart + ms), QString(), {{0, v, false, false, false, 0}}));
            kept.emplace_back(minuteStart + ms, v);
        };
        // Ten minutes of readings one second apart, with values cycling from 0 to 16.
        for (int i = 0; i < 600; ++i)
            keep(i * 1000, i % 17);
        // The clock goes back four minutes and polling goes on from there.
        for (int i = 0; i < 120; ++i)
            keep(360000 + i * 1000 + 500, 100 + i);
        // A single reading in minute 11, well after the others.
        keep(700000, -5);
        // The cutoff at 90.5 s removes the first loop's readings at 0 to 90 s, 91 of them. It also
        // splits minute 1, whose bucket must then count only the 29 readings from 91 to 119 s.
        QCOMPARE(store.prune(at(minuteStart + 90500)), 91);
        std::erase_if(kept, [&](const auto &k) { return k.first < minuteStart + 90500; });

        const auto buckets = store.buckets(QStringLiteral("S"), 0, at(minuteStart), at(minuteStart + 800000), 60000);
        std::map<qint64, std::vector<double>> expected;
        for (const auto &[ms, v] : kept)
            expected[(ms - minuteStart) / 60000].push_back(v);
        QCOMPARE(buckets.size(), expected.size());
        size_t i = 0;
        for (const auto &[index, inBucket] : expected) {
            const HistoryStore::Bucket &b = buckets[i++];
            // The reading at 700 s falls in bucket 11, which starts at 660 s; readings of the
            // set-back loop share minutes 6 and 7 with the first loop's.
            QCOMPARE(b.start, at(minuteStart + index * 60000));
            QCOMPARE(b.count, int(inBucket.size()));
            QCOMPARE(b.minimum, *std::min_element(inBucket.begin(), inBucket.end()));
            QCOMPARE(b.maximum, *std::max_element(inBucket.begin(), inBucket.end()));
        }
    }

    // The moments a lamp, a relay or the alarm changed, from a store that wrote them and from
    // a database of an earlier build that had none.
    void changesAreKeptAndMadeForOlderDatabases()
    {
        const auto record = [](HistoryStore &store) {
            for (int poll = 0; poll < 60; ++poll) {
                // Channel 0's lamp is on for polls 10 to 19, alarm is 4 for polls 30 to 34 and 255
                // otherwise, and raise is on only at poll 40; channel 1 never changes.
                const bool lamp = poll >= 10 && poll < 20;
                const int alarm = poll >= 30 && poll < 35 ? 4 : 255;
                QVERIFY(store.record(QStringLiteral("S"), at(poll * 500), QString(),
                                     {{0, double(poll), lamp, poll == 40, false, alarm}, {1, 0, false, false, false, 255}}));
            }
        };
        const auto moments = [](const HistoryStore &store) {
            QList<qint64> ms;
            for (const HistoryStore::Change &c : store.changes(QStringLiteral("S"), 0, at(0), at(60 * 500), 100))
                ms << at(0).msecsTo(c.time);
            return ms;
        };
        // In polls of 500 ms: the first reading at 0, lamp on at 10 and off at 20, alarm start at
        // 30 and end at 35, raise on at 40 and off at 41.
        const QList<qint64> expected{0, 10 * 500, 20 * 500, 30 * 500, 35 * 500, 40 * 500, 41 * 500};
        {
            HistoryStore store(path(), report());
            record(store);
            QCOMPARE(moments(store), expected);
            // A span that begins between changes begins with its first reading.
            const auto later = store.changes(QStringLiteral("S"), 0, at(12 * 500), at(60 * 500), 100);
            QCOMPARE(later.front().time, at(12 * 500));
            QVERIFY(later.front().reading.status);
            // The last argument caps how many changes come back.
            QCOMPARE(store.changes(QStringLiteral("S"), 0, at(0), at(60 * 500), 3).size(), size_t(3));
        }
        {
            QSqlDatabase older = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            older.setDatabaseName(path());
            QVERIFY(older.open());
            QSqlQuery drop(older);
            // Dropping the changes table leaves only the readings, and the reopened store must
            // give the same moments from them.
            QVERIFY(drop.exec(QStringLiteral("DROP TABLE changes")));
            // finish releases the statement so the connection can close.
            drop.finish();
            older.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        HistoryStore reopened(path(), report());
        QCOMPARE(moments(reopened), expected);
        QVERIFY(problems.isEmpty());
    }

    void pruneRemovesWhatIsOlder()
    {
        HistoryStore store(path(), report());
        for (int poll = 0; poll < 10; ++poll)
            QVERIFY(store.record(QStringLiteral("S"), at(poll * 1000), QString(), {{0, double(poll), false, false, false, 0}}));
        // Readings at 0 to 3000 ms go; the one exactly at the 4000 ms cutoff stays.
        QCOMPARE(store.prune(at(4000)), 4);
        const auto rows = store.readings(QStringLiteral("S"), 0, at(0), at(100000));
        QCOMPARE(int(rows.size()), 6);
        QCOMPARE(rows.front().time, at(4000));
    }

    void aDamagedDatabaseIsReportedOnce()
    {
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        HistoryStore store(path(), report());
        QVERIFY(!store.isOpen());
        QVERIFY(!store.record(QStringLiteral("S"), at(0), QString(), {{0, 1, false, false, false, 0}}));
        QVERIFY(store.readings(QStringLiteral("S"), 0, at(0), at(1)).empty());
        // There is one report in all, even though record and readings were also called on the
        // closed store.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].contains(path()) && problems[0].contains(QStringLiteral("polling goes on")), qPrintable(problems[0]));
    }

    // Another program holding the database puts the polls off, never loses them: they wait in
    // memory (said once) and are written in their order when it lets go, and the store stays open.
    void aLockedDatabaseKeepsThePollsWaiting()
    {
        HistoryStore store(path(), report());
        QVERIFY(store.record(QStringLiteral("S"), at(0), QString(), {{0, 1, false, false, false, 0}}));
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(path());
        QVERIFY(other.open());
        {
            QSqlQuery lock(other);
            // BEGIN EXCLUSIVE on another connection stops the store from writing, yet record still
            // returns true because the polls are queued.
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(store.record(QStringLiteral("S"), at(500), QString(), {{0, 2, true, false, false, 0}}));
            QVERIFY(store.record(QStringLiteral("S"), at(1000), QString(), {{0, 3, false, false, false, 0}}));
            QCOMPARE(store.waiting(), 2);
            // Only the first poll that had to wait is reported.
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems[0].contains(QStringLiteral("wait")), qPrintable(problems[0]));
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        }
        other.close();
        // The handle is emptied after close so that removeDatabase finds the connection unused.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));

        // QTRY turns the event loop, which lets the store's retry run; three retry periods leave
        // room for more than one attempt.
        QTRY_COMPARE_WITH_TIMEOUT(store.waiting(), 0, 3 * HistoryStore::RetryMs);
        QVERIFY(store.isOpen());
        const auto rows = store.readings(QStringLiteral("S"), 0, at(0), at(1500));
        QCOMPARE(int(rows.size()), 3);
        QCOMPARE(rows[1].reading.value, 2.0);
        QCOMPARE(rows[2].reading.value, 3.0);
        // The lamp that lit while the polls waited is a change of its own.
        QCOMPARE(int(store.changes(QStringLiteral("S"), 0, at(0), at(1500), 10).size()), 3);
        // Writing the queued polls later adds no report.
        QCOMPARE(problems.size(), 1);
    }
};

KORVO_TEST(HistoryStoreTest)
#include "tst_historystore.moc"
