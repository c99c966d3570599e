#include "AutoLogin.h"
#include "Program.h"
#include "ProgramShell.h"
#include "ShellFixture.h"
#include "SimProcess.h"
#include "Site.h"
#include "SitesWorkspace.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "frmKorvo.h"
#include "frmMain.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

// A fresh home from the first start to the second: the wizard, the first connection, the
// save on exit, and the start that logs the remembered user in and reconnects.
class StartFlowTest : public QObject
{
    Q_OBJECT

private slots:
    void wizardConnectsThenTheNextStartReconnects()
    {
        TempHome home;
        SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--home"), home.path(), QStringLiteral("--port"), QStringLiteral("1"),
                           QStringLiteral("--tick"), QStringLiteral("0"), QStringLiteral("--quiet")}));
        const QString workspace = home.path() + QStringLiteral("data/operator.kws");
        const QString siteFile = home.path() + QStringLiteral("data/first.ste");
        {
            QStringList shown;
            home.dialogs.answerNext(true); // "Would you like to run the wizard?"
            ProgramShell shell(*home.program, home.dialogs, scriptedWindows(shown));
            QVERIFY(shell.start());
            QCOMPARE(shown, QStringList{QStringLiteral("wizard")});
            QCOMPARE(home.program->currentUser, QStringLiteral("admin"));
            QCOMPARE(home.program->siteData(0).record.Ser.PortNum, 1);
            Site &site = shell.sitesWindow()->site(0);
            QTRY_VERIFY_WITH_TIMEOUT(site.connectionState() == ConnectionState::Connected, 15000);
            QCOMPARE(site.accessLevel(), 3);

            // What the operator would set in the options and the configuration windows.
            QVERIFY(AutoLogin::remember(shell.session().users(), QStringLiteral("admin"), shell.session().optionsFile()));
            shell.session().saveUsers();
            home.program->siteData(0).record.AutoConnect = true;

            // The exit saves the never-saved workspace and its site under the names chosen.
            home.dialogs.chooseFileNext(workspace);
            home.dialogs.chooseFileNext(siteFile);
            // Naming a new workspace shows the program options once; the operator closes them.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [] {
                if (auto *options = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    options->reject();
            });
            closer.start(100);
            QSignalSpy finished(&shell, &ProgramShell::finished);
            QVERIFY(!shell.mainWindow()->close());
            QVERIFY(finished.wait(15000));
        }
        QVERIFY(QFile::exists(workspace));
        QVERIFY(QFile::exists(siteFile));

        Program second(home.dir.path(), home.dialogs, home.clock);
        QStringList shown;
        ProgramShell shell(second, home.dialogs, scriptedWindows(shown));
        QVERIFY(shell.start());
        QVERIFY(shown.isEmpty());
        QCOMPARE(second.currentUser, QStringLiteral("admin"));
        QCOMPARE(second.siteData(0).record.SiteFile, siteFile);
        Site &site = shell.sitesWindow()->site(0);
        QTRY_VERIFY_WITH_TIMEOUT(site.connectionState() == ConnectionState::Connected, 15000);
    }
};

KORVO_TEST(StartFlowTest)
#include "tst_startflow.moc"
