/*
 * Exercises the program's start and stop paths. The command-line table checks how argument lists
 * map to a mode and a home folder, and the lock tests check that InstanceGuard allows one holder
 * per home and takes over the lock of a finished process. ShutdownFixture connects a
 * ShutdownSequence to two FakeSite participants that share a journal and a ManualClock, so each
 * tick's stops, ready answers and elapsed seconds can be followed exactly. The last test calls
 * modMain::ProcessShutDown with recording hooks to check their order and how a failure is logged.
 */
#include "CommandLine.h"
#include "ErrorLog.h"
#include "InstanceGuard.h"
#include "Program.h"
#include "ShutdownHooks.h"
#include "ShutdownParticipant.h"
#include "ShutdownSequence.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "modMain.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <stdexcept>

namespace {

// A site as the shutdown sees it: busy for a number of questions, and taking clock time to stop.
class FakeSite : public ShutdownParticipant
{
public:
    // The name, journal and clock are kept by reference, so the journal and clock must outlive the
    // site; in ShutdownFixture they are declared before the two sites.
    FakeSite(QString name, QStringList &journal, ManualClock &clock) : m_name(std::move(name)), m_journal(journal), m_clock(clock) {}

    // The clock moves after the name is journaled and before onStop runs, so a hook that throws or
    // ticks again sees the stop's seconds already counted.
    void shutDownSite() override
    {
        m_journal << m_name;
        m_clock.advanceSeconds(secondsToStop);
        if (onStop)
            onStop();
    }
    // Post-decrement means the site answers "not ready" exactly busyAnswers times: with 2 it
    // compares 2 and then 1 (both not ready) and answers ready on the third call, when the count
    // is 0.
    bool ReadyForShutDown() const override { return busyAnswers-- <= 0; }

    // Mutable because ReadyForShutDown is const but has to count down the answers.
    mutable int busyAnswers = 0;
    qint64 secondsToStop = 0;
    std::function<void()> onStop;

private:
    QString m_name;
    QStringList &m_journal;
    ManualClock &m_clock;
};

// Members are built in declaration order, so home, the run counter and the journal exist before
// the sequence and the sites that refer to them.
struct ShutdownFixture
{
    // The completion callback only counts its runs, so tests can check that the final shutdown
    // step happens once or not at all.
    ShutdownFixture()
        : sequence(*home.program, [this] { ++processShutDownRuns; }), a(QStringLiteral("a"), journal, home.clock),
          b(QStringLiteral("b"), journal, home.clock)
    {
        // The source returns a then b on every call, which fixes the tab order the journal checks.
        sequence.setParticipantSource([this] { return std::vector<ShutdownParticipant *>{&a, &b}; });
    }

    TempHome home;
    int processShutDownRuns = 0;
    QStringList journal;
    ShutdownSequence sequence;
    FakeSite a;
    FakeSite b;
};

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    // The rows show that exactly one recognised switch is needed (an extra argument, two switches,
    // another case or another prefix gives Normal), that blanks around a switch are ignored, that
    // --home with its folder may come before or after it, and that --version or --help leaves home
    // empty, with whichever of help or version comes first winning.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("home");

        const int normal = int(CommandLine::Mode::Normal);
        const int debug = int(CommandLine::Mode::Debug);
        const int uninstall = int(CommandLine::Mode::Uninstall);
        QTest::newRow("nothing") << QStringList{} << normal << QString();
        QTest::newRow("-debug") << QStringList{"-debug"} << debug << QString();
        QTest::newRow("blanks around -debug") << QStringList{" -debug "} << debug << QString();
        QTest::newRow("-debug with a further argument") << QStringList{"-debug", "x"} << normal << QString();
        QTest::newRow("-debug in one argument with more") << QStringList{"-debug x"} << normal << QString();
        QTest::newRow("home before -debug") << QStringList{"--home", "D", "-debug"} << debug << QStringLiteral("D");
        QTest::newRow("home after -debug") << QStringList{"-debug", "--home", "D"} << debug << QStringLiteral("D");
        QTest::newRow("-uninstall") << QStringList{"-uninstall"} << uninstall << QString();
        QTest::newRow("both switches") << QStringList{"-uninstall", "-debug"} << normal << QString();
        QTest::newRow("case matters") << QStringList{"-DEBUG"} << normal << QString();
        QTest::newRow("unknown") << QStringList{"/debug"} << normal << QString();
        const int version = int(CommandLine::Mode::Version);
        const int help = int(CommandLine::Mode::Help);
        QTest::newRow("--version") << QStringList{"--version"} << version << QString();
        QTest::newRow("--version with a home") << QStringList{"--home", "D", "--version"} << version << QString();
        QTest::newRow("--help") << QStringList{"--help"} << help << QString();
        QTest::newRow("-h before --version") << QStringList{"-debug", "-h", "--version"} << help << QString();
    }

    // Every valid row must parse without an error text; the mode is compared as an int.
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, mode);
        QFETCH(QString, home);
        const CommandLine line = CommandLine::parse(arguments);
        QCOMPARE(int(line.mode), mode);
        QCOMPARE(line.home, home);
        QVERIFY(line.error.isEmpty());
    }

    // --home as the last argument, or followed by an empty folder, must produce an error.
    void commandLineHomeWithoutFolderIsAnError()
    {
        QVERIFY(!CommandLine::parse({"-debug", "--home"}).error.isEmpty());
        QVERIFY(!CommandLine::parse({"--home", ""}).error.isEmpty());
    }

    // Acquiring again through the same guard succeeds, a second guard on the same home is refused,
    // and a guard on another home is unaffected.
    void oneRunningCopyPerHome()
    {
        TempHome home;
        TempHome other;
        {
            InstanceGuard first(home.path());
            InstanceGuard second(home.path());
            InstanceGuard elsewhere(other.path());
            QVERIFY(first.tryAcquire());
            QVERIFY(first.tryAcquire());
            QVERIFY(!second.tryAcquire());
            QVERIFY(elsewhere.tryAcquire());
        }
        // The lock goes with the program that held it.
        InstanceGuard next(home.path());
        // This succeeds only because the three guards above have been destroyed and have released
        // their locks.
        QVERIFY(next.tryAcquire());
    }

    // Running the true command and waiting for it to finish gives the pid of a process that is no
    // longer running.
    void lockOfAProcessThatDiedIsTakenOver()
    {
        TempHome home;
        QProcess gone;
        qint64 pid = 0;
        connect(&gone, &QProcess::started, this, [&] { pid = gone.processId(); });
        QSignalSpy finished(&gone, &QProcess::finished);
        gone.start(QStringLiteral("true"), {});
        QVERIFY(finished.wait());
        QVERIFY(pid > 0);

        InstanceGuard guard(home.path());
        const auto writeLock = [&](qint64 owner, const QString &program) {
            QFile lock(guard.lockFilePath());
            QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The lock file holds three lines: the owner's pid, the program path and the machine's
            // host name.
            lock.write(QStringLiteral("%1\n%2\n%3\n").arg(owner).arg(program, QSysInfo::machineHostName()).toUtf8());
        };

        // A lock written by a live program is respected, however it got there.
        writeLock(QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath());
        // The pid is this test process, so the owner is alive and the lock is refused.
        QVERIFY(!guard.tryAcquire());

        // Same file format, but the owner has exited, so the guard takes the lock over.
        writeLock(pid, QStringLiteral("KorvoInterface"));
        QVERIFY(guard.tryAcquire());
    }

    // Site b answers "not ready" on the first two ticks, so only the third tick finishes, and by
    // then both sites have been stopped three times.
    void shutdownWaitsForABusySite()
    {
        ShutdownFixture f;
        f.b.busyAnswers = 2;
        f.sequence.tick();
        f.sequence.tick();
        QCOMPARE(f.processShutDownRuns, 0);
        QVERIFY(!f.sequence.isFinished());

        f.sequence.tick();
        QCOMPARE(f.processShutDownRuns, 1);
        QVERIFY(f.sequence.isFinished());
        // Every tick stops every site, in tab order.
        QCOMPARE(f.journal, (QStringList{"a", "b", "a", "b", "a", "b"}));

        // The "Please wait" message is logged once, not once per tick.
        const auto &rows = f.home.program->messageLog().rows();
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows.back().source, QStringLiteral("Main"));
        QCOMPARE(rows.back().message, QStringLiteral("Terminating all processes.  Please wait..."));

        // A tick after the sequence has finished does not run the final step again.
        f.sequence.tick();
        QCOMPARE(f.processShutDownRuns, 1);
    }

    // With 0, site a takes 5 seconds and b none, so exactly 5 seconds have passed and the wait
    // continues; with 3 each, 6 seconds pass in one tick and the sequence gives up.
    void shutdownGivesUpAfterFiveSeconds_data()
    {
        QTest::addColumn<int>("secondsPerStop");
        QTest::addColumn<bool>("finished");
        QTest::newRow("5 seconds in all is not more than 5") << 0 << false;
        QTest::newRow("6 seconds in all") << 3 << true;
    }

    void shutdownGivesUpAfterFiveSeconds()
    {
        QFETCH(int, secondsPerStop);
        QFETCH(bool, finished);
        ShutdownFixture f;
        // Site a never reports ready within the test, so only the time limit can end the wait.
        f.a.busyAnswers = 1000;
        f.a.secondsToStop = secondsPerStop == 0 ? 5 : secondsPerStop;
        f.b.secondsToStop = secondsPerStop;
        f.sequence.tick();
        QCOMPARE(f.sequence.isFinished(), finished);
        QCOMPARE(f.processShutDownRuns, finished ? 1 : 0);
    }

    void shutdownGivesUpOverManyShortTicks()
    {
        // Each tick takes a second, none of them long; the sixth second in all ends the wait.
        ShutdownFixture f;
        f.a.busyAnswers = 1000;
        f.a.secondsToStop = 1;
        for (int tick = 1; tick <= 5; ++tick) {
            f.sequence.tick();
            QVERIFY2(!f.sequence.isFinished(), qPrintable(QString::number(tick)));
        }
        f.sequence.tick();
        QVERIFY(f.sequence.isFinished());
        QCOMPARE(f.processShutDownRuns, 1);
    }

    // Site a's stop calls tick again from inside the running tick; the nested call is ignored, so
    // there is one round of stops and one final run.
    void shutdownSkipsATickArrivingDuringAStop()
    {
        ShutdownFixture f;
        f.a.onStop = [&f] { f.sequence.tick(); };
        f.sequence.tick();
        QCOMPARE(f.journal, (QStringList{"a", "b"}));
        QCOMPARE(f.processShutDownRuns, 1);
    }

    // A site whose stop throws is logged with error number 5 and the procedure name, and the
    // sequence still finishes in one tick.
    void shutdownCountsAFailingSiteAsReady()
    {
        ShutdownFixture f;
        f.a.onStop = [] { throw std::runtime_error("port gone"); };
        f.sequence.tick();
        QCOMPARE(f.processShutDownRuns, 1);
        QFile log(f.home.program->errorLogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Error 5 (port gone) in procedure stopAllAndAskReady of Class Module ShutdownSequence"));
    }

    // Started with a real timer, the sequence runs until it finishes and then stops itself;
    // calling start after it has finished does not restart it.
    void shutdownTimerRunsUntilTheEnd()
    {
        TempHome home;
        int runs = 0;
        ShutdownSequence sequence(*home.program, [&] { ++runs; });
        sequence.start();
        QVERIFY(sequence.isRunning());
        QTRY_VERIFY(sequence.isFinished());
        QVERIFY(!sequence.isRunning());
        QCOMPARE(runs, 1);

        sequence.start();
        QVERIFY(!sequence.isRunning());
    }

    // Save workspace throws, yet users, tabs and windows still run after it in that order, and
    // shuttingDown is already set when the first hook runs.
    void processShutDownRunsEveryStepInOrder()
    {
        TempHome home;
        Program &p = *home.program;
        QStringList steps;
        ShutdownHooks hooks;
        hooks.saveWorkspace = [&] {
            QVERIFY(p.shuttingDown);
            steps << QStringLiteral("workspace");
            throw std::runtime_error("disk full");
        };
        hooks.saveUsers = [&] { steps << QStringLiteral("users"); };
        hooks.removeSiteTabs = [&] { steps << QStringLiteral("tabs"); };
        hooks.unloadWindows = [&] { steps << QStringLiteral("windows"); };

        modMain::ProcessShutDown(p, hooks);

        QVERIFY(p.shuttingDown);
        QCOMPARE(steps, (QStringList{"workspace", "users", "tabs", "windows"}));
        QFile log(p.errorLogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Error 5 (disk full) in procedure ProcessShutDown of Module modMain"));
    }
};

KORVO_TEST(StartupTest)
#include "tst_startup.moc"
