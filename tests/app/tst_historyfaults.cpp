/*
 * Runs a simulated controller process and starts the full program shell in a temporary home, with
 * the readings history database spoiled in one of two ways: a file of junk bytes, or an exclusive
 * lock held through a second SQLite connection. The site must still connect and deliver ten
 * channel updates. The message log must then hold exactly one history message.
 */
#include "MessageLog.h"
#include "Program.h"
#include "ProgramShell.h"
#include "ShellFixture.h"
#include "SimProcess.h"
#include "Site.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "frmKorvo.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// The readings history is an extra: a damaged database, or one another program holds locked,
// is reported once in the message log and the sites go on polling.
class HistoryFaultsTest : public QObject
{
    Q_OBJECT

    static int historyMessages(Program &program)
    {
        // Counts the log rows that start with the history prefix, so a fault reported on every
        // poll instead of once would show up as a count above one.
        int n = 0;
        for (const MessageLog::Row &row : program.messageLog().rows())
            n += row.message.startsWith(QStringLiteral("The readings history")) ? 1 : 0;
        return n;
    }

private slots:
    // Each row runs the test once: true writes a junk file before start-up, while false leaves the
    // file for the program to create and then locks it.
    void pollingGoesOnWithoutTheHistory_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("damaged") << true;
        QTest::newRow("locked") << false;
    }

    void pollingGoesOnWithoutTheHistory()
    {
        QFETCH(bool, damaged);
        TempHome home;
        SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--home"), home.path(), QStringLiteral("--port"), QStringLiteral("1"),
                           QStringLiteral("--tick"), QStringLiteral("0"), QStringLiteral("--quiet")}));
        const QString path = home.path() + QStringLiteral("data/history.sqlite");
        QDir().mkpath(home.path() + QStringLiteral("data"));
        if (damaged) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 8192 copies of one byte give a file that exists but is not a readable SQLite
            // database.
            f.write(QByteArray(8192, '\x5a'));
        }

        QStringList shown;
        home.dialogs.answerNext(true); // "Would you like to run the wizard?"
        ProgramShell shell(*home.program, home.dialogs, scriptedWindows(shown));
        QVERIFY(shell.start());
        Site &site = shell.sitesWindow()->site(0);
        home.program->siteData(0).record.Ser.UpInt = 100;

        // Another program takes the database and keeps it while the site polls.
        QSqlDatabase other;
        std::unique_ptr<QSqlQuery> lock;
        if (!damaged) {
            // A separately named connection stands for the other program, and BEGIN EXCLUSIVE
            // holds its lock until the ROLLBACK below, so the lock covers every poll.
            other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            lock = std::make_unique<QSqlQuery>(other);
            QVERIFY(lock->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }

        QTRY_VERIFY_WITH_TIMEOUT(site.connectionState() == ConnectionState::Connected, 15000);
        int polls = 0;
        QObject::connect(&site, &Site::channelsUpdated, &shell, [&polls] { ++polls; });
        QTRY_VERIFY_WITH_TIMEOUT(polls >= 10, 20000);
        QCOMPARE(historyMessages(*home.program), 1);
        QVERIFY(site.IsConnected());

        // The query goes before the connection closes, and the handle is cleared before
        // removeDatabase, so the named connection is no longer in use when Qt removes it.
        if (lock) {
            lock->exec(QStringLiteral("ROLLBACK"));
            lock.reset();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other program"));
        }
        site.Disconnect();
    }
};

KORVO_TEST(HistoryFaultsTest)
#include "tst_historyfaults.moc"
