#include "SimProcess.h"
#include "SitesHome.h"
#include "TestRegistry.h"
#include "VoiceWindows.h"
#include "frmFWUpdater.h"
#include "frmVoiceCtrl.h"
#include "frmX10.h"

#include <QLineEdit>
#include <QTest>

// The sites window's commands for the unit's extras: "X10 Control" for Controllers and above,
// "Voice Control" and "Update Firmware" for Administrators and above, each for the selected site.
class UnitToolWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void x10FollowsTheSelectedSite()
    {
        SitesHome h;
        h.logIn(QStringLiteral("operator"), 1);
        h.sites->addSite(false);
        h.sites->selectSite(1);
        h.sites->runCommand(SiteCommand::X10Control);
        QPointer<frmX10> window = h.sites->x10Window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(&window->site(), &h.sites->site(1));
        QCOMPARE(window->windowTitle(), QStringLiteral("X10 Controller"));

        h.sites->selectSite(0);
        h.sites->runCommand(SiteCommand::X10Control);
        QCOMPARE(&h.sites->x10Window()->site(), &h.sites->site(0));
        QVERIFY(!window || !window->isVisible());

        h.sites->selectSite(1);
        h.sites->runCommand(SiteCommand::X10Control);
        h.sites->removeSite(1, false);
        QVERIFY(!h.sites->x10Window());
    }

    void aReaderGetsNoX10Window()
    {
        SitesHome h;
        h.logIn(QStringLiteral("reader"), 0);
        h.sites->runCommand(SiteCommand::X10Control);
        QVERIFY(!h.sites->x10Window());
    }

    void voiceControlIsForAdministrators()
    {
        SitesHome h;
        h.logIn(QStringLiteral("operator"), 1);
        h.sites->runCommand(SiteCommand::VoiceControl);
        QVERIFY(!h.sites->voiceWindows().window(h.sites->site(0)));

        h.logIn(QStringLiteral("admin"), 2);
        h.sites->addSite(false);
        h.sites->selectSite(1);
        h.home.dialogs.chooseFileNext(QString()); // no sound definition file yet
        h.sites->runCommand(SiteCommand::VoiceControl);
        QPointer<frmVoiceCtrl> window = h.sites->voiceWindows().window(h.sites->site(1));
        QVERIFY(window && window->isVisible());

        h.sites->removeSite(1, false);
        QTest::qWait(0);
        QVERIFY(!window || !window->isVisible());
    }

    // The updater takes the selected site's line while it is open and gives it back when it closes.
    void firmwareUpdaterBorrowsTheSelectedSitesLine()
    {
        SitesHome h;
        h.logIn(QStringLiteral("operator"), 1);
        h.sites->runCommand(SiteCommand::UpdateFirmware);
        QVERIFY(!h.sites->firmwareUpdater());

        SimProcess sim;
        QVERIFY(h.startSerialSim(sim, 1));
        h.logIn(QStringLiteral("admin"), 3);
        QVERIFY(h.connectSerial(0, 1));
        h.sites->runCommand(SiteCommand::UpdateFirmware);
        QPointer<frmFWUpdater> window = h.sites->firmwareUpdater();
        QVERIFY(window && window->isVisible());
        QVERIFY(h.home.dialogs.shown.empty()); // its warning is on the window, not in a box before it
        QVERIFY(!h.sites->site(0).IsConnected());
        QCOMPARE(window->PasswordTextBox->text(), QStringLiteral("40617395"));
        h.sites->runCommand(SiteCommand::UpdateFirmware);
        QCOMPARE(h.sites->firmwareUpdater(), window.data());

        QVERIFY(window->closeWindow());
        QTRY_VERIFY_WITH_TIMEOUT(h.sites->site(0).IsConnected(), 20000);
    }
};

KORVO_TEST(UnitToolWindowsTest)
#include "tst_unittoolwindows.moc"
