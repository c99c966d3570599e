#include "ChannelPageWidget.h"
#include "SitesHome.h"
#include "TestRegistry.h"
#include "frmConfiguration.h"

#include <QTabWidget>
#include <QTest>

// The sites window opens the configuration editor for the selected site, at the page a
// shortcut of the site panel names.
class ConfigureWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void opensForTheSelectedSite()
    {
        SitesHome h;
        h.logIn(QStringLiteral("admin"), 2);
        h.sites->addSite(false);
        h.label(0, QStringLiteral("East Tank"));
        h.label(1, QStringLiteral("West Tank"));
        h.sites->selectSite(1);
        h.sites->runCommand(SiteCommand::Configure);
        frmConfiguration &editor = h.sites->configurationWindow();
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.siteIndex(), 1);
        QVERIFY(editor.windowTitle().contains(QStringLiteral("West Tank")));
        QCOMPARE(editor.configTab().currentIndex(), int(frmConfiguration::SiteTab));

        // A double click on the tab strip runs the same command.
        editor.hide();
        h.sites->selectSite(0);
        emit h.sites->siteTabs().tabBarDoubleClicked(0);
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.siteIndex(), 0);

        // Removing a site closes the editor, whose site index the removal changes.
        h.sites->removeSite(1, false);
        QVERIFY(!editor.isVisible());
    }

    void panelShortcutsOpenAtTheirPage()
    {
        SitesHome h;
        h.logIn(QStringLiteral("admin"), 2);
        emit h.sites->panel(0).editorRequested(SitePanel::EditorChannels, SitePanel::ChannelsRelays, 6);
        frmConfiguration &editor = h.sites->configurationWindow();
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.configTab().currentIndex(), int(frmConfiguration::ChannelsTab));
        QCOMPARE(editor.channelPage().controlTab()->currentIndex(), int(ChannelPageWidget::RelaysPage));
        QCOMPARE(editor.channelIndex(), 6);

        emit h.sites->panel(0).editorRequested(SitePanel::EditorSite, SitePanel::SiteTimeDate, 0);
        QCOMPARE(editor.configTab().currentIndex(), int(frmConfiguration::SiteTab));
        QCOMPARE(editor.configTab().widget(0)->property("currentIndex").toInt(), SitePanel::SiteTimeDate);
    }

    // A Reader reaches it through the tab strip and may change the connection only.
    void readersSeeItRestricted()
    {
        SitesHome h;
        h.logIn(QStringLiteral("reader"), 0);
        emit h.sites->siteTabs().tabBarDoubleClicked(0);
        frmConfiguration &editor = h.sites->configurationWindow();
        QVERIFY(editor.isVisible());
        QVERIFY(!editor.findChild<QWidget *>(QStringLiteral("txtSiteLabel"))->isEnabled());
        QVERIFY(editor.findChild<QWidget *>(QStringLiteral("optSiteComm1"))->isEnabled());
    }
};

KORVO_TEST(ConfigureWindowTest)
#include "tst_configurewindow.moc"
