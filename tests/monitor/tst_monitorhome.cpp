/*
 * Runs korvoctl's "home init" against a SimProcess unit and checks what it prints, what it writes
 * and the credentials file's permissions. The test then starts the monitor on that folder, polls
 * its --status until the unit shows as connected, and stops it with SIGTERM. A second init must
 * fail and leave the accounts file byte for byte as it was. A data-driven test runs refused init
 * commands and checks both the exit status and that no file appears in data/ and no workspace is
 * written.
 */
#include "AccessLevels.h"
#include "CtlRun.h"
#include "MonitorHome.h"
#include "SimProcess.h"
#include "TestRegistry.h"
#include "UsersFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Milliseconds allowed for each child process and for the polling loop.
constexpr int Patience = 60000;
const QString User = QStringLiteral("nightshift");
const QString Password = QStringLiteral("pump house 7");
// Handed to every korvoctl run alongside "--code -".
const QByteArray MasterCode = "40617395\n";

// Truncates, writes and closes before setting permissions. Errors are not checked, and the path is
// returned so the call can sit inside an initializer.
QString writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    f.close();
    f.setPermissions(permissions);
    return path;
}

// The monitor's --status line of a site; empty while there is none.
QString statusLine(const QString &home, const QString &label)
{
    // Only stdout is read, and the first line starting with "<label>: " wins. For "Sim Korvo-8"
    // that is a line such as "Sim Korvo-8: connected since ...".
    QProcess p;
    p.start(MonitorHome::monitorProgram(), {QStringLiteral("--home"), home, QStringLiteral("--status")});
    p.waitForFinished(Patience);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(label + QStringLiteral(": ")))
            return line;
    return {};
}

} // namespace

// A program folder for the monitor prepared by korvoctl's "home init" from a simulated unit,
// without the desktop program: the monitor then logs in with the credentials it wrote, opens
// its workspace and connects the unit. What the command refuses leaves the folder as it was.
class MonitorHomeTest : public QObject
{
    Q_OBJECT

private slots:
    void preparedByKorvoctlAndWatchedByTheMonitor()
    {
        SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--tick"), QStringLiteral("0"), QStringLiteral("--quiet")}));
        QTemporaryDir dir;
        // The trailing slash lets later paths be built by plain concatenation, as in home +
        // "data/...".
        const QString home = dir.path() + QLatin1Char('/');
        // The name is the folder path with ".password" appended, so the file lies beside the home
        // folder, not inside it.
        const QString passwordFile = writeFile(dir.path() + QStringLiteral(".password"),
                                               (Password + QLatin1Char('\n')).toUtf8(),
                                               QFile::ReadOwner | QFile::WriteOwner);

        // The label names the file; a slash in it does not lead out of the data folder.
        const QStringList init{QStringLiteral("--home"),
                               home,
                               QStringLiteral("--device"),
                               sim.devicePath(),
                               QStringLiteral("--code"),
                               QStringLiteral("-"),
                               QStringLiteral("home"),
                               QStringLiteral("init"),
                               QStringLiteral("--user"),
                               User,
                               QStringLiteral("--site"),
                               QStringLiteral("../Pump/House"),
                               QStringLiteral("--password-file"),
                               passwordFile};
        const CtlRun run = runKorvoctl(init, MasterCode);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QString credentials = home + QStringLiteral("data/monitor.credentials");
        // "../Pump/House" comes out as "_._Pump_House.ste" in data/: the leading dot and both
        // slashes become underscores.
        QCOMPARE(run.out,
                 QStringLiteral("user=%1\nsite-file=%2data/_._Pump_House.ste\nworkspace=%2monitor.kws\n"
                                "credentials=%3\n")
                     .arg(User, home, credentials));
        QCOMPARE(QFileInfo(home + QStringLiteral("data/ports/COM1")).symLinkTarget(), sim.devicePath());
        // The owner's rights and nobody else's (the "user" flags only repeat the owner's for us).
        const QFile::Permissions user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        // Masking out the User flags leaves exactly owner read and write, that is mode 0600.
        QCOMPARE(QFileInfo(credentials).permissions() & ~user, QFile::ReadOwner | QFile::WriteOwner);
        const UsersFile::Contents users = UsersFile::loadUserData(
            UsersFile::defaultPath(home + QStringLiteral("data")));
        QCOMPARE(users.users.CountUsers(), 1);
        // The single account is the named user, at SuperAdministrator, and it must match the
        // password from the file.
        QCOMPARE(users.users.userAl(User), AccessLevels::SuperAdministrator);
        QVERIFY(users.users.passwordMatches(User, Password));

        QProcess monitor;
        monitor.start(
            MonitorHome::monitorProgram(),
            {QStringLiteral("--home"), home, QStringLiteral("--workspace"), home + QStringLiteral("monitor.kws")});
        QVERIFY(monitor.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // Each pass runs another --status process, and the loop waits 200 ms between passes. On
        // timeout, the last 2000 characters of the monitor's stderr are printed.
        while (!statusLine(home, QStringLiteral("Sim Korvo-8")).contains(QStringLiteral(": connected since "))) {
            QVERIFY2(waited.elapsed() < Patience, monitor.readAllStandardError().right(2000).constData());
            QTest::qWait(200);
        }
        ::kill(pid_t(monitor.processId()), SIGTERM);
        QVERIFY(monitor.waitForFinished(Patience));
        // A clean stop on SIGTERM must end with exit code 0.
        QCOMPARE(monitor.exitCode(), 0);

        // A second preparation would replace the accounts the site file is sealed for.
        const QByteArray usersBefore = fileBytes(UsersFile::defaultPath(home + QStringLiteral("data")));
        const CtlRun again = runKorvoctl(init, MasterCode);
        // Exit status 1 and an "already has accounts" message; the byte comparison proves the
        // users file was not rewritten.
        QCOMPARE(again.status, 1);
        QVERIFY2(again.err.contains(QStringLiteral("already has accounts")), qPrintable(again.err));
        QCOMPARE(fileBytes(UsersFile::defaultPath(home + QStringLiteral("data"))), usersBefore);
    }

    void refusedPreparationsWriteNoAccount_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QFile::Permissions>("passwordPermissions");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");

        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        // Status 2 marks command-line errors, such as a missing --user or an unknown flag. Status
        // 1 marks refusals after parsing: a password file others can read, no unit answering, or a
        // user name containing a space.
        QTest::newRow("no account named")
            << QStringList{"--port", "200", "home", "init"} << ownerOnly << 2 << QStringLiteral("--user NAME");
        QTest::newRow("password file others may read")
            << QStringList{"--port", "200", "home", "init", "--user", User, "--password-file", "PASSWORD"}
            << (ownerOnly | QFile::ReadOther) << 1 << QStringLiteral("chmod 600");
        QTest::newRow("no unit on the port") << QStringList{"--port", "200", "home", "init", "--user", User}
                                             << ownerOnly << 1 << QStringLiteral("could not be downloaded");
        QTest::newRow("user name the accounts cannot hold")
            << QStringList{"--port", "200", "home", "init", "--user", "night shift"} << ownerOnly << 1
            << QStringLiteral("cannot hold \" \"");
        QTest::newRow("unknown argument") << QStringList{"--port", "200", "home", "init", "--user", User, "--force"}
                                          << ownerOnly << 2 << QStringLiteral("--force");
    }

    void refusedPreparationsWriteNoAccount()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QFile::Permissions, passwordPermissions);
        QFETCH(int, status);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString home = dir.path() + QLatin1Char('/');
        // Port 200 of this folder is a line no machine has.
        QDir().mkpath(home + QStringLiteral("data/ports"));
        // COM200 links to a path that does not exist inside home, so any download from port 200
        // fails.
        QFile::link(home + QStringLiteral("no-such-device"), home + QStringLiteral("data/ports/COM200"));
        const QString passwordFile = writeFile(dir.path() + QStringLiteral("/password"), Password.toUtf8(),
                                               passwordPermissions);
        // The placeholder becomes the real password file path, which only exists once the
        // temporary folder does.
        arguments.replaceInStrings(QStringLiteral("PASSWORD"), passwordFile);

        const CtlRun run = runKorvoctl(QStringList{QStringLiteral("--home"), home} + arguments, MasterCode);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        // QDir::Files lists only files, so the ports subfolder itself does not count; any written
        // account or site file would.
        QCOMPARE(QDir(home + QStringLiteral("data")).entryList(QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("monitor.kws")));
    }

private:
    // A file that cannot be opened yields an empty array.
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

KORVO_TEST(MonitorHomeTest)
#include "tst_monitorhome.moc"
