#include "AlarmCenter.h"
#include "AlarmWindows.h"
#include "ProgramShell.h"
#include "SMTPMailer.h"
#include "SimProcess.h"
#include "SitesHome.h"
#include "TestRegistry.h"

#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// A super administrator's sites window with the program's alarm list and its windows.
struct AlarmsHome
{
    AlarmsHome()
    {
        h.logIn(QStringLiteral("admin"), 3);
        h.sites->setAlarms(&center, &windows);
        windows.setMainWindow(&h.main);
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

    // The alarm window comes up on the screen clear of the main window's menus and toolbar; the
    // operator may hide it, and the next alarm brings it back.
    void theAlarmWindowKeepsClearOfTheCommandsAndCanBeHidden()
    {
        AlarmsHome a;
        SitesHome &h = a.h;
        AlarmWindows &windows = a.windows;
        const QRect screen = h.main.screen()->availableGeometry();
        h.main.setGeometry(screen.adjusted(screen.width() / 10, screen.height() / 10, -screen.width() / 10,
                                           -screen.height() / 10));
        h.main.show();
        SimProcess sim;
        QVERIFY(h.startSerialSim(sim, 1));
        QVERIFY(h.connectSerial(0, 1));
        QCOMPARE(sim.console(QStringLiteral("alarm 2 6")), QStringLiteral("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(windows.alarmWindow() && windows.alarmWindow()->isVisible(), 20000);

        frmAlarm *alarm = windows.alarmWindow();
        const QRect placed = alarm->frameGeometry();
        QVERIFY(screen.contains(placed));
        QCOMPARE(placed.width(), screen.width());
        const auto onScreen = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        QVERIFY(!placed.intersects(onScreen(h.main.menuBar())));
        QVERIFY(!placed.intersects(onScreen(h.main.findChild<QToolBar *>())));

        QVERIFY(alarm->close());
        QVERIFY(!alarm->isVisible());
        QCOMPARE(h.program().messageLog().rows().back().message,
                 QStringLiteral("The alarm window is hidden; it opens again with the next alarm."));
        QCOMPARE(sim.console(QStringLiteral("alarm 3 6")), QStringLiteral("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(alarm->isVisible(), 20000);
        QCOMPARE(alarm->list()->topLevelItemCount(), 2);
    }

    // The end of the program does not ask the alarm window.
    void theProgramEndsWhileTheAlarmWindowShows()
    {
        AlarmsHome a;
        SitesHome &h = a.h;
        AlarmWindows &windows = a.windows;
        SimProcess sim;
        QVERIFY(h.startSerialSim(sim, 1));
        QVERIFY(h.connectSerial(0, 1));
        QCOMPARE(sim.console(QStringLiteral("alarm 2 6")), QStringLiteral("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(windows.alarmWindow() && windows.alarmWindow()->isVisible(), 20000);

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
