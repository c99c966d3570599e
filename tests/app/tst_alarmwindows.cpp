#include "AlarmCenter.h"
#include "AlarmWindows.h"
#include "ProgramShell.h"
#include "SMTPMailer.h"
#include "SimProcess.h"
#include "SitesHome.h"
#include "TestRegistry.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A super administrator's sites window with the program's alarm list and its windows.
struct AlarmsHome
{
    AlarmsHome()
    {
        h.logIn(QStringLiteral("admin"), 3);
        h.sites->setAlarms(&center, &windows);
    }

    SitesHome h;
    SMTPMailer mailer{h.program().clock()};
    AlarmCenter center{h.program(), mailer};
    AlarmWindows windows{h.program(), center, *h.sites, [] { return 3; }};
};

} // namespace

// The alarm windows from the sites window: "Alarms" asks for a connection first, then opens the
// viewer of the selected site; a unit's alarm brings up the alarm window over the program.
class AlarmWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void alarmsCommandOpensTheViewerOfAConnectedSite()
    {
        AlarmsHome a;
        SitesHome &h = a.h;
        AlarmWindows &windows = a.windows;

        h.sites->runCommand(SiteCommand::Alarms);
        QCOMPARE(h.home.dialogs.lastText(), QStringLiteral("Undetermined unit hardware/firmware version.  Please connect first."));
        QVERIFY(!windows.viewerWindow());

        SimProcess sim;
        QVERIFY(h.startSerialSim(sim, 1));
        QVERIFY(h.connectSerial(0, 1));
        QCOMPARE(sim.console(QStringLiteral("alarm 2 6")), QStringLiteral("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(windows.alarmWindow() && windows.alarmWindow()->isVisible(), 20000);
        QCOMPARE(windows.alarmWindow()->list()->topLevelItem(0)->text(0), QStringLiteral("0-1-10"));
        QCOMPARE(windows.alarmWindow()->list()->topLevelItem(0)->text(2), QStringLiteral("No emails assigned for this channel"));

        h.sites->runCommand(SiteCommand::Alarms);
        QVERIFY(windows.viewerWindow());
        QTRY_COMPARE_WITH_TIMEOUT(windows.viewerWindow()->newList()->topLevelItemCount(), 1, 20000);
        QVERIFY(windows.viewerWindow()->button(0)->isEnabled());

        // A click on the alarm's row brings the viewer up again rather than a second one.
        frmViewAlarms *viewer = windows.viewerWindow();
        windows.alarmWindow()->rowClicked(windows.alarmWindow()->list()->topLevelItem(0));
        QCOMPARE(windows.viewerWindow(), viewer);
        windows.viewerWindow()->button(4)->click(); // "Remove ALL Alarms (New and Saved)"
        QTRY_VERIFY_WITH_TIMEOUT(!windows.alarmWindow() || !windows.alarmWindow()->isVisible(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(sim.show().contains(QLatin1String("alarms: 0 new, 0 saved")), 20000);
    }

    // The alarm window refuses to close while alarms stand; the end of the program must not ask it.
    void theProgramEndsWhileTheAlarmWindowRefusesToClose()
    {
        AlarmsHome a;
        SitesHome &h = a.h;
        AlarmWindows &windows = a.windows;
        SimProcess sim;
        QVERIFY(h.startSerialSim(sim, 1));
        QVERIFY(h.connectSerial(0, 1));
        QCOMPARE(sim.console(QStringLiteral("alarm 2 6")), QStringLiteral("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(windows.alarmWindow() && windows.alarmWindow()->isVisible(), 20000);
        QVERIFY(!windows.alarmWindow()->close());

        QTimer::singleShot(0, &ProgramShell::endApplication);
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stillRunning.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

KORVO_TEST(AlarmWindowsTest)
#include "tst_alarmwindows.moc"
