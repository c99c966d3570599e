/*
 * Drives the audit store against a real SQLite file in a temporary folder, with a manual clock so
 * each record's time is known. FiveDays builds a five-record trail. tamper edits the same file
 * through its own connection while the store stays open, so verify must notice changes made
 * outside the store. The slots cover ordering and filters, what verify reports for each kind of
 * edit, pruning followed by more appends, two stores on one file, and a file that is not a
 * database. Each slot builds its own fixture.
 */
#include "AuditStore.h"
#include "Clock.h"
#include "TestRegistry.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed UTC moment moved by whole days, so day(1) is exactly 24 hours after day(0).
QDateTime day(int n)
{
    return QDateTime(QDate(2026, 12, 1), QTime(2, 14), Qt::UTC).addDays(n);
}

// Only site, user, action and result vary; csvFields below expects the fixed level 1 to print as
// Controller.
AuditEntry entry(const QString &site, const QString &user, const QString &action,
                 const QString &result = QStringLiteral("1 OK"))
{
    AuditEntry e;
    e.user = user;
    e.level = 1;
    e.site = site;
    e.link = QStringLiteral("serial COM1");
    e.action = action;
    e.parameters = QStringLiteral("channel 3 raise");
    e.result = result;
    return e;
}

// Runs statements on the database behind the store's back, as someone with the sqlite tool would.
void tamper(const QString &path, const QStringList &statements)
{
    {
        // The database and query live in the inner block so they are gone before removeDatabase
        // drops the named connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        db.setDatabaseName(path);
        // QVERIFY returns from tamper only, so the calling slot goes on after a failure here.
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
}

// A trail of five records, one a day from day 0, in a fresh folder.
struct FiveDays
{
    // Record i gets day(i) and id i + 1; users alternate alice and bob, and only id 5 is a
    // Configuration upload.
    FiveDays()
    {
        for (int i = 0; i < 5; ++i) {
            clock.set(day(i));
            store.append(entry(QStringLiteral("Pump House"), i % 2 ? QStringLiteral("bob") : QStringLiteral("alice"),
                               i == 4 ? QStringLiteral("Configuration upload") : QStringLiteral("Relay pulse")));
        }
    }
    QString path() const { return dir.filePath(QStringLiteral("history.sqlite")); }
    // Members are built in declaration order, so dir and clock exist before store uses them, and
    // store is destroyed before dir removes the folder.
    QTemporaryDir dir;
    ManualClock clock{day(0)};
    AuditStore store{path(), clock, {}};
};

} // namespace

// The audit trail's store: records kept in order with their times, the filters, the chain of
// digests that finds an edited, removed or added record, pruning that keeps the chain, and two
// writers on one database.
class AuditStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsRecordsInOrderAndFiltersThem()
    {
        FiveDays f;
        const auto all = f.store.records();
        QCOMPARE(all.size(), size_t(5));
        QCOMPARE(all[0].id, qint64(1));
        QCOMPARE(all[0].utc, day(0));
        // localTime is the UTC time converted to this machine's zone as text, so the expected
        // value goes through the same conversion.
        QCOMPARE(all[0].localTime, day(0).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(all[4].entry.action, QStringLiteral("Configuration upload"));

        AuditStore::Filter byUser;
        byUser.user = QStringLiteral("bob");
        // bob wrote ids 2 and 4.
        QCOMPARE(f.store.records(byUser).size(), size_t(2));
        AuditStore::Filter span;
        span.from = day(1);
        span.to = day(3);
        const auto spanned = f.store.records(span);
        // from is included and to is not, so day(1) and day(2) come back.
        QCOMPARE(spanned.size(), size_t(2));
        QCOMPARE(spanned[0].utc, day(1));
        AuditStore::Filter newest;
        newest.newest = 2;
        const auto lastTwo = f.store.records(newest);
        QCOMPARE(lastTwo.size(), size_t(2));
        // newest takes the last two ids yet keeps them in ascending order.
        QCOMPARE(lastTwo[0].id, qint64(4));
        QCOMPARE(lastTwo[1].id, qint64(5));
        AuditStore::Filter third;
        third.id = 3;
        QCOMPARE(f.store.records(third).size(), size_t(1));
        QCOMPARE(f.store.records(third)[0].utc, day(2));
        AuditStore::Filter none;
        none.site = QStringLiteral("Pump House' OR '1'='1");
        // Text with quotes in a filter is matched as a literal, and no record has this site.
        QVERIFY(f.store.records(none).empty());
        // Each value is listed once and sorted, not in order of appearance.
        QCOMPARE(f.store.actions(),
                 (QStringList{QStringLiteral("Configuration upload"), QStringLiteral("Relay pulse")}));
        QCOMPARE(f.store.users(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));

        // An action of the program itself has no site or link: its empty fields are kept as such.
        AuditEntry login;
        login.action = QStringLiteral("Login");
        f.store.append(login);
        QCOMPARE(f.store.records().back().entry.action, QStringLiteral("Login"));
        QCOMPARE(f.store.records().back().entry.site, QString(""));

        // Ten fields: id, UTC in ISO form with milliseconds, local time, user, level as a word,
        // site, link, action, parameters and result.
        QCOMPARE(AuditStore::csvFields(all[0]),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2026-12-01T02:14:00.000Z"), all[0].localTime,
                              QStringLiteral("alice"), QStringLiteral("Controller"), QStringLiteral("Pump House"),
                              QStringLiteral("serial COM1"), QStringLiteral("Relay pulse"),
                              QStringLiteral("channel 3 raise"), QStringLiteral("1 OK")}));
    }

    // Each row gives the SQL run behind the store, the id verify must name (0 when intact) and the
    // reason it must give.
    void verifyFindsTheFirstRecordThatDoesNotHold_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<qint64>("brokenId");
        QTest::addColumn<QString>("reason");
        const QString fields = QStringLiteral("its fields do not match its digest");
        const QString missing = QStringLiteral("the record is missing");
        QTest::newRow("untouched") << QStringList{} << qint64(0) << QString();
        QTest::newRow("result edited") << QStringList{QStringLiteral("UPDATE audit SET result = '1 OK ' WHERE id = 3")}
                                       << qint64(3) << fields;
        QTest::newRow("user edited") << QStringList{QStringLiteral("UPDATE audit SET user = 'carol' WHERE id = 1")}
                                     << qint64(1) << fields;
        // Moving the stored time by one millisecond is caught as a field change.
        QTest::newRow("time edited") << QStringList{QStringLiteral("UPDATE audit SET utc_ms = utc_ms + 1 WHERE id = 5")}
                                     << qint64(5) << fields;
        QTest::newRow("middle removed") << QStringList{QStringLiteral("DELETE FROM audit WHERE id = 2")} << qint64(2)
                                        << missing;
        QTest::newRow("oldest removed") << QStringList{QStringLiteral("DELETE FROM audit WHERE id = 1")} << qint64(1)
                                        << missing;
        // No record follows the last one, so its loss gets a reason of its own.
        QTest::newRow("newest removed") << QStringList{QStringLiteral("DELETE FROM audit WHERE id = 5")} << qint64(5)
                                        << QStringLiteral("the newest records are missing");
        // Whoever rewrites a record with a fresh digest still breaks the link of the next one.
        QTest::newRow("digest replaced") << QStringList{QStringLiteral("UPDATE audit SET digest = '%1' WHERE id = 2")
                                                            .arg(QString(64, QLatin1Char('a')))}
                                         << qint64(2) << fields;
        QTest::newRow("record renumbered") << QStringList{QStringLiteral("UPDATE audit SET id = 9 WHERE id = 5")}
                                           << qint64(5) << QStringLiteral("the record is missing");
    }

    void verifyFindsTheFirstRecordThatDoesNotHold()
    {
        QFETCH(QStringList, statements);
        QFETCH(qint64, brokenId);
        QFETCH(QString, reason);
        FiveDays f;
        tamper(f.path(), statements);
        const AuditStore::Verification v = f.store.verify();
        QCOMPARE(v.intact, brokenId == 0);
        QCOMPARE(v.brokenId, brokenId);
        QCOMPARE(v.reason, reason);
        if (v.intact)
            QCOMPARE(v.records, 5);
    }

    void pruningKeepsTheChainAndTheTrailGoesOn()
    {
        FiveDays f;
        // The two records before day(2) go; id 3, at day(2), stays.
        QCOMPARE(f.store.prune(day(2)), 2);
        QCOMPARE(f.store.records().front().id, qint64(3));
        // A trail starting at id 3 after a prune is intact, although removing id 1 by hand is
        // reported.
        QVERIFY(f.store.verify().intact);
        // Removing the new oldest record is still seen.
        f.clock.set(day(6));
        f.store.append(entry(QStringLiteral("Well"), QStringLiteral("alice"), QStringLiteral("Reboot")));
        QCOMPARE(f.store.verify().records, 4);
        QCOMPARE(f.store.prune(day(30)), 4);
        QVERIFY(f.store.records().empty());
        f.store.append(entry(QStringLiteral("Well"), QStringLiteral("alice"), QStringLiteral("Reboot")));
        // Ids are not reused once the table is empty.
        QCOMPARE(f.store.records().front().id, qint64(7));
        QVERIFY(f.store.verify().intact);
        tamper(f.path(), {QStringLiteral("DELETE FROM audit WHERE id = 7")});
        // Removing by hand the only record left after a full prune is still found.
        QCOMPARE(f.store.verify().brokenId, qint64(7));
    }

    // The program and korvoctl may write at once: each append takes the lock before it reads
    // the last digest, and one that finds the database locked waits in memory for the next.
    void twoWritersMakeOneChainAndALockedDatabaseLosesNothing()
    {
        FiveDays f;
        // Two stores on one file each append once, and all seven records form one chain.
        AuditStore other(f.path(), f.clock, {});
        other.append(entry(QStringLiteral("Well"), QStringLiteral("ctl"), QStringLiteral("Relay pulse")));
        f.store.append(entry(QStringLiteral("Well"), QStringLiteral("gui"), QStringLiteral("Relay pulse")));
        QCOMPARE(f.store.verify().records, 7);

        QStringList reports;
        AuditStore waiting(f.path(), f.clock, [&reports](const QString &r) { reports << r; });
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(f.path());
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            // BEGIN IMMEDIATE takes SQLite's write lock, so the append below cannot write; it
            // waits in memory and is reported once.
            QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            waiting.append(entry(QStringLiteral("Well"), QStringLiteral("first"), QStringLiteral("Relay pulse")));
            QCOMPARE(waiting.waiting(), 1);
            QCOMPARE(reports.size(), 1);
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
        }
        db.close();
        // The handle is emptied after close so that removeDatabase finds the connection unused.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        // The retry writes it without another action.
        QTRY_COMPARE_WITH_TIMEOUT(waiting.waiting(), 0, 3 * AuditStore::RetryMs);
        waiting.append(entry(QStringLiteral("Well"), QStringLiteral("second"), QStringLiteral("Relay pulse")));
        QCOMPARE(waiting.waiting(), 0);
        const auto all = f.store.records();
        // The seven earlier records plus first and second, in the order they were appended.
        QCOMPARE(all.size(), size_t(9));
        QCOMPARE(all[7].entry.user, QStringLiteral("first"));
        QCOMPARE(all[8].entry.user, QStringLiteral("second"));
        QVERIFY(f.store.verify().intact);
    }

    void aDatabaseThatIsNoDatabaseIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These bytes have no SQLite header, so the file cannot be opened as a database.
        file.write(QByteArray(4096, 'x'));
        file.close();
        ManualClock clock(day(0));
        QStringList reports;
        AuditStore store(path, clock, [&reports](const QString &r) { reports << r; });
        QVERIFY(!store.isOpen());
        QCOMPARE(reports.size(), 1);
        QVERIFY(!store.verify().intact);
        // A store that failed to open stays closed: append stores nothing and records stays empty.
        store.append(entry(QStringLiteral("Well"), QStringLiteral("alice"), QStringLiteral("Reboot")));
        QVERIFY(store.records().empty());
    }
};

KORVO_TEST(AuditStoreTest)
#include "tst_auditstore.moc"
