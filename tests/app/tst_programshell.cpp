/*
 * Starts ProgramShell against a temporary home, with scripted answers to dialogs and scripted
 * windows that record their names. It checks the debug window and the trace in debug mode, and the
 * loading messages. It covers the shutdown that the main window's close button starts: the
 * workspace is saved while the main window is still up, then every window is hidden. It also
 * checks that start fails and the shell finishes when no super administrator is created.
 */
#include "Program.h"
#include "ProgramShell.h"
#include "ShellFixture.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "frmDebug.h"
#include "frmMain.h"

#include <QSignalSpy>
#include <QTest>

class ProgramShellTest : public QObject
{
    Q_OBJECT

private slots:
    void closeButtonStopsSavesAndUnloads()
    {
        TempHome home;
        Program &p = *home.program;
        p.debugMode = true;
        QStringList shown;
        home.dialogs.answerNext(true); // run the wizard
        ProgramShell shell(p, home.dialogs, scriptedWindows(shown));
        bool mainShownWhileSaving = false;
        // The save hook runs during shutdown and records whether the main window was still visible
        // at that point.
        shell.shutdownHooks().saveWorkspace = [&] { mainShownWhileSaving = shell.mainWindow()->isVisible(); };
        QVERIFY(shell.start());

        QVERIFY(shell.debugWindow()->isVisible());
        QVERIFY(shell.mainWindow()->isVisible());
        QCOMPARE(p.messageLog().rows().back().message, QStringLiteral("Finished loading"));
        QCOMPARE(p.messageLog().rows().back().source, QStringLiteral("Main"));
        QVERIFY(p.debugTrace().text().contains(QStringLiteral("Loading KorvoController software...")));

        QSignalSpy finished(&shell, &ProgramShell::finished);
        // The close is refused and turned into a running shutdown, and the test waits on finished
        // for it to end.
        QVERIFY(!shell.mainWindow()->close());
        QVERIFY(shell.shutdown().isRunning());
        QVERIFY(finished.wait());

        QVERIFY(mainShownWhileSaving);
        QVERIFY(p.shuttingDown);
        QCOMPARE(p.messageLog().rows().back().message, QStringLiteral("Terminating all processes.  Please wait..."));
        QVERIFY(!shell.mainWindow()->isVisible());
        QVERIFY(!shell.debugWindow()->isVisible());
    }

    void noDebugWindowInStandardMode()
    {
        TempHome home;
        QStringList shown;
        home.dialogs.answerNext(true);
        ProgramShell shell(*home.program, home.dialogs, scriptedWindows(shown));
        QVERIFY(shell.start());
        QVERIFY(!shell.debugWindow());
        QVERIFY(home.program->debugTrace().text().isEmpty());
    }

    void withoutASuperAdministratorTheProgramEnds()
    {
        TempHome home;
        QStringList shown;
        home.dialogs.answerNext(false); // no wizard: the user window opens and nobody is made
        ProgramShell shell(*home.program, home.dialogs, scriptedWindows(shown));
        QSignalSpy finished(&shell, &ProgramShell::finished);
        QVERIFY(!shell.start());
        // Declining the wizard opens only the users window. When nobody is made there, start
        // returns false and finished has already been emitted once.
        QCOMPARE(shown, QStringList{QStringLiteral("users")});
        QCOMPARE(finished.size(), 1);
        QVERIFY(!shell.mainWindow()->isVisible());
    }
};

KORVO_TEST(ProgramShellTest)
#include "tst_programshell.moc"
