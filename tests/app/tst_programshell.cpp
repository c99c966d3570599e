#include "Program.h"
#include "ProgramShell.h"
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
        ProgramShell shell(p, home.dialogs);
        bool mainShownWhileSaving = false;
        shell.shutdownHooks().saveWorkspace = [&] { mainShownWhileSaving = shell.mainWindow()->isVisible(); };
        shell.start();

        QVERIFY(shell.debugWindow()->isVisible());
        QVERIFY(shell.mainWindow()->isVisible());
        QCOMPARE(p.messageLog().rows().back().message, QStringLiteral("Loading KorvoController software..."));
        QCOMPARE(p.messageLog().rows().back().source, QStringLiteral("Main"));
        QVERIFY(p.debugTrace().text().contains(QStringLiteral("Loading KorvoController software...")));

        QSignalSpy finished(&shell, &ProgramShell::finished);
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
        ProgramShell shell(*home.program, home.dialogs);
        shell.start();
        QVERIFY(!shell.debugWindow());
        QVERIFY(home.program->debugTrace().text().isEmpty());
    }
};

KORVO_TEST(ProgramShellTest)
#include "tst_programshell.moc"
