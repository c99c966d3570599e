/*
 * Runs korvoctl as separate processes against one history and audit file, while stores in this
 * process keep writing to it from a zero-interval timer. Each run's exit status and output shape
 * are checked, and after each run the -wal and -shm files must still exist. Once the writers
 * close, the file must hold every poll and an intact trail with every record. A second slot gives
 * korvoctl a valid SQLite file with none of the expected tables and checks that it fails without
 * changing the file.
 */
#include "AuditStore.h"
#include "CtlRun.h"
#include "HistoryStore.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

// The program (or the monitor) writes the readings history and the audit trail while korvoctl
// reads them from processes of its own, as an operator does beside the running program: every
// korvoctl run answers, the write-ahead log and its shared memory stay where the writer mapped
// them, and every poll and record the writer was given ends up in the database.
class HistorySharingTest : public QObject
{
    Q_OBJECT

    // Well before now, which is where korvoctl's spans end.
    static QDateTime at(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(1500000000000 + ms, Qt::UTC); }

private slots:
    void korvoctlReadsBesideAWriter()
    {
        TempHome home;
        const QString path = HistoryStore::pathIn(home.program->dataDirectory());
        QStringList problems;
        const auto report = [&problems](const QString &message) { problems << message; };
        int polls = 0;
        int records = 0;
        {
            HistoryStore history(path, report);
            // History and audit share one database file, so korvoctl reads both from it.
            AuditStore audit(path, home.clock, report);
            QVERIFY(history.isOpen() && audit.isOpen());
            // As fast as the event loop turns, so that korvoctl meets the writer in every state.
            QTimer writer;
            writer.setInterval(0);
            writer.callOnTimeout([&] {
                QList<HistoryStore::Reading> readings;
                for (int ch = 0; ch < 8; ++ch)
                    readings.push_back({ch, polls + ch * 0.25, polls % 2 == 0, false, false, 0});
                QVERIFY(history.record(QStringLiteral("Pump"), at(polls * 100), QStringLiteral("12:00"), readings));
                ++polls;
                // Every fifth poll also appends one audit record whose parameters hold the poll
                // count.
                if (polls % 5 == 0) {
                    AuditEntry e;
                    e.user = QStringLiteral("alice");
                    e.level = 1;
                    e.site = QStringLiteral("Pump");
                    e.action = QStringLiteral("Relay pulse");
                    e.parameters = QString::number(polls);
                    e.result = QStringLiteral("done");
                    audit.append(e);
                    ++records;
                }
            });
            writer.start();
            // Both kinds of data must exist before the first korvoctl run.
            QTRY_VERIFY(polls > 0 && records > 0);

            struct Case
            {
                QStringList args;
                const char *pattern;
            };
            // Expected stdout per command: one site line; a CSV header and CR LF rows with unit
            // time 12:00; bucket summary lines; tab-separated audit lines with an empty link; and
            // the verify verdict.
            const QList<Case> cases{
                {{"history", "--sites"}, "^Pump\n$"},
                {{"history", "Pump", "7", "--csv"},
                 "^time,unit_time,value,status,raise,lower,alarm\r\n(.+,12:00,[\\d.]+,[01],0,0,\\d*\r\n)+$"},
                {{"history", "Pump", "0", "--bucket", "60"}, "^(time=\\S+ min=\\S+ max=\\S+ mean=\\S+\n)+$"},
                {{"audit", "--user", "alice"},
                 "^(\\d+\t[^\t]+\t[^\t]+\talice\t[^\t]+\tPump\t\tRelay pulse\t\\d+\tdone\n)+$"},
                {{"audit", "verify"}, "^intact records=\\d+\n$"},
            };
            // Eight rounds of all five commands make forty runs, each one a fresh korvoctl
            // process.
            for (int round = 0; round < 8; ++round) {
                for (const Case &c : cases) {
                    const CtlRun run = runKorvoctl(QStringList{QStringLiteral("--home"), home.path()} + c.args);
                    const QString what = c.args.join(QLatin1Char(' ')) + QStringLiteral(" -> ") + run.out + run.err;
                    QVERIFY2(run.status == 0, qPrintable(what));
                    QVERIFY2(QRegularExpression(QString::fromLatin1(c.pattern)).match(run.out).hasMatch(),
                             qPrintable(what));
                    for (const char *mapped : {"-wal", "-shm"})
                        QVERIFY2(QFile::exists(path + QLatin1String(mapped)), qPrintable(what + QLatin1String(mapped)));
                }
            }
            writer.stop();
            // If the history store closed meanwhile, any problem the writers reported is printed.
            QVERIFY2(history.isOpen(), qPrintable(problems.join(QLatin1Char('\n'))));
        }

        HistoryStore history(path, report);
        // Reopened after the writers are gone, channel 7 has one row per poll; the last poll, at
        // (polls - 1) * 100, falls inside the half-open span.
        QCOMPARE(int(history.readings(QStringLiteral("Pump"), 7, at(0), at(polls * 100)).size()), polls);
        const AuditStore audit(path, home.clock, report);
        const AuditStore::Verification trail = audit.verify();
        QVERIFY2(trail.intact, qPrintable(trail.reason));
        // The trail holds exactly the records appended, none lost or added.
        QCOMPARE(trail.records, records);
    }

    // korvoctl only reads: a database without the history's or the trail's tables is said to be
    // unreadable, and korvoctl adds nothing to it.
    void korvoctlSaysWhatItCannotRead()
    {
        TempHome home;
        const QString path = HistoryStore::pathIn(home.program->dataDirectory());
        QVERIFY(QDir().mkpath(home.program->dataDirectory()));
        // Opens its own connection, creates the unrelated table if it is absent and lists every
        // table, so calling it again changes nothing by itself.
        const auto tables = [&path] {
            QStringList names;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                db.setDatabaseName(path);
                QSqlQuery q(db);
                if (db.open() && q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS other (a)"))
                    && q.exec(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")))
                    while (q.next())
                        names << q.value(0).toString();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            return names;
        };
        // The file is now a valid database with only the unrelated table.
        QCOMPARE(tables(), QStringList{QStringLiteral("other")});
        for (const QStringList &args : {QStringList{"history", "--sites"}, QStringList{"history", "Pump", "0"},
                                        QStringList{"audit"}, QStringList{"audit", "verify"}}) {
            const CtlRun run = runKorvoctl(QStringList{QStringLiteral("--home"), home.path()} + args);
            const QString what = args.join(QLatin1Char(' ')) + QStringLiteral(" -> ") + run.out + run.err;
            // Each command fails with status 1, writes nothing to stdout and names the missing
            // table in its error.
            QVERIFY2(run.status == 1 && run.out.isEmpty(), qPrintable(what));
            QVERIFY2(run.err.contains(QStringLiteral("cannot be read (no such table")), qPrintable(what));
        }
        // No table appeared, so none of the runs created the history or audit tables.
        QCOMPARE(tables(), QStringList{QStringLiteral("other")});
    }
};

KORVO_TEST(HistorySharingTest)
#include "tst_historysharing.moc"
