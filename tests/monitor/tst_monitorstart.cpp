/*
 * Checks the monitor's start-up refusals and its --status reply by running the program in a
 * scratch home. Each data row names one fault; the test builds a home with one saved site, breaks
 * that one thing, snapshots every file of the home, runs the program once, and then checks the
 * exit status, the single stderr line, an empty stdout and that the snapshot is unchanged. The
 * handed-over row swaps the credentials file for one under CREDENTIALS_DIRECTORY and removes the
 * workspace too, so a refusal naming the workspace shows those credentials were accepted. The
 * status test runs with --status against no status file, then against a truncated one.
 */
#include "MonitorHome.h"
#include "MonitorRun.h"
#include "TestRegistry.h"

#include <QTest>


// A start the monitor cannot run with ends at once with one line that says why, exit status 1,
// and leaves every file of the home as it was: no history, no status, no options written.
class MonitorStartTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a fault key, matched literally by the test body, with a fragment the single
    // error line must contain; several fragments end in a space because the path follows.
    void refusedStartSaysWhyAndChangesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("workspace missing") << "workspace missing" << "cannot read the workspace ";
        QTest::newRow("workspace is a folder") << "workspace folder" << "cannot read the workspace ";
        QTest::newRow("not a workspace") << "not a workspace" << "is not a workspace file";
        QTest::newRow("site file missing") << "site file missing" << "/sites/1.ksf does not exist";
        QTest::newRow("site file of another key") << "wrong key" << "is sealed with another security key";
        QTest::newRow("credentials missing") << "credentials missing" << "cannot read the credentials file ";
        QTest::newRow("credentials readable by others") << "credentials open" << "may be read by others than its owner";
        QTest::newRow("wrong password") << "wrong password" << "night shift cannot log in: Incorrect user name/password.";
        QTest::newRow("unknown user") << "unknown user" << "day shift cannot log in: Invalid user name/password.";
        QTest::newRow("credentials of another user") << "other user" << "is for night shift, not day shift";
        // The service manager's copy is root's with access for the service alone: it is taken
        // (the start goes on to the next fault).
        QTest::newRow("credentials of the service manager") << "handed over" << "cannot read the workspace ";
        QTest::newRow("password on the command line") << "password argument" << "never taken on the command line";
    }

    // Faults are applied one at a time, so the refusal seen is the first check that fails and not
    // some earlier one.
    void refusedStartSaysWhyAndChangesNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // A fresh home per row keeps one row's damage from leaking into the next.
        MonitorHome m;
        QVERIFY(m.usersWritten);
        // The one saved site gives the site-file rows a file to remove or reseal.
        m.addSite(QStringLiteral("Pump House"));
        QVERIFY(m.saveSites());
        // Extra command-line arguments for the rows that fault the arguments rather than the
        // files.
        QStringList more;
        if (fault == QLatin1String("workspace missing"))
            QFile::remove(m.workspace());
        if (fault == QLatin1String("workspace folder")) {
            QFile::remove(m.workspace());
            // The workspace path is left as a directory, so it exists but cannot be read as a
            // file.
            QDir().mkpath(m.workspace());
        }
        if (fault == QLatin1String("not a workspace")) {
            QFile f(m.workspace());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Content that is not a workspace, written over the real one so the path still exists
            // and is readable.
            f.write("\x7f" "ELF nothing of a workspace\n");
        }
        if (fault == QLatin1String("site file missing"))
            QVERIFY(QFile::remove(m.path() + QStringLiteral("sites/1.ksf")));
        if (fault == QLatin1String("wrong key")) {
            SiteExport exporter(m.program());
            SiteFile files(m.program(), exporter);
            // Reseals site 0 under a different key at the same path, so the file exists but
            // belongs to another key.
            QVERIFY(files.SaveSite(0, m.path() + QStringLiteral("sites/1.ksf"), QStringLiteral("another-key")));
        }
        if (fault == QLatin1String("credentials missing"))
            QVERIFY(QFile::remove(m.credentials()));
        if (fault == QLatin1String("credentials open"))
            m.writeCredentials(QStringLiteral("user=night shift\npassword=x\n"),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (fault == QLatin1String("wrong password"))
            m.writeCredentials(QStringLiteral("user=night shift\npassword=pump house 7\n")); // the space is missing
        if (fault == QLatin1String("unknown user"))
            m.writeCredentials(QStringLiteral("user=day shift\npassword=x\n"));
        if (fault == QLatin1String("other user"))
            more << QStringLiteral("--user") << QStringLiteral("day shift");
        // Starts from the test's own environment so only the handed-over row adds a variable.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (fault == QLatin1String("handed over")) {
            QDir().mkpath(m.path() + QStringLiteral("credentials"));
            QFile handed(m.path() + QStringLiteral("credentials/korvo-monitor"));
            QVERIFY(handed.open(QIODevice::WriteOnly));
            // Same user as the home's credentials but a different password string, written raw
            // with a trailing space.
            handed.write("user=night shift\npassword=pump house 7 \n");
            handed.close();
            // Owner and group may read but not write; the expected message shows group read is
            // accepted in this place, unlike the home's own file.
            handed.setPermissions(QFile::ReadOwner | QFile::ReadGroup);
            // With the home's credentials gone, only the handed-over copy can let the start get
            // past the credentials check.
            QVERIFY(QFile::remove(m.credentials()));
            // Removing the workspace makes the run stop at the next check with a known message
            // instead of starting the monitor.
            QVERIFY(QFile::remove(m.workspace()));
            environment.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), m.path() + QStringLiteral("credentials"));
        }
        if (fault == QLatin1String("password argument"))
            more << QStringLiteral("--password") << QStringLiteral("secret");
        // The snapshot is taken after every fault is set up, so only writes made by the run itself
        // can make it differ.
        const QMap<QString, QByteArray> before = m.files();

        const MonitorRun run = MonitorRun::of(m.arguments(more), environment);
        // Only the password-argument row expects status 2; every other refusal expects 1.
        QCOMPARE(run.status, fault == QLatin1String("password argument") ? 2 : 1);
        // Empty lines are dropped, so a trailing newline does not count as a second line.
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("korvo-monitor: ")) && lines.first().contains(message),
                 qPrintable(run.err));
        // The password given with --password must not be echoed back in the error text.
        QVERIFY(!run.err.contains(QStringLiteral("secret")));
        // Compares every file of the home byte for byte with the snapshot, so any history, status
        // or options written would fail here.
        QCOMPARE(m.files(), before);
        // A refused start prints nothing to stdout.
        QCOMPARE(run.out, QString());
    }

    // Without a running monitor --status says so (exit 3); its words are for the operator.
    void statusWithoutAMonitor()
    {
        // A fresh home has no data/monitor.status, so the first run has nothing to report.
        MonitorHome m;
        const MonitorRun none = MonitorRun::of({QStringLiteral("--home"), m.path(), QStringLiteral("--status")});
        QCOMPARE(none.status, 3);
        QVERIFY2(none.err.startsWith(QStringLiteral("korvo-monitor: no status in ")), qPrintable(none.err));

        QFile f(m.path() + QStringLiteral("data/monitor.status"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A JSON object cut off before its closing brace, so the file exists but cannot be parsed.
        f.write("{\"sites\": 5");
        f.close();
        const MonitorRun garbage = MonitorRun::of({QStringLiteral("--home"), m.path(), QStringLiteral("--status")});
        QCOMPARE(garbage.status, 3);
        // A present but unreadable status gives the same exit 3 as a missing one, with different
        // words.
        QVERIFY2(garbage.err.contains(QStringLiteral("is not one the monitor wrote")), qPrintable(garbage.err));
    }
};

KORVO_TEST(MonitorStartTest)
#include "tst_monitorstart.moc"
