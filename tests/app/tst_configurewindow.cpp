#include "ChannelPageWidget.h"
#include "SitesHome.h"
#include "TestRegistry.h"
#include "frmAccessCodes.h"
#include "frmConfiguration.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <array>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

// The sites window opens the configuration editor for the selected site, at the page a
// shortcut of the site panel names.
class ConfigureWindowTest : public QObject
{
    Q_OBJECT

    // Presses a button of the editor that pops up a menu and picks `caption` from it, as the
    // operator's mouse would.
    static void choose(frmConfiguration &editor, const char *button, const QString &caption)
    {
        bool picked = false;
        QTimer picker;
        QObject::connect(&picker, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || picked)
                return;
            for (QAction *action : menu->actions()) {
                if (action->text() == caption) {
                    picked = true;
                    menu->hide();
                    action->trigger();
                    return;
                }
            }
        });
        picker.start(20);
        editor.findChild<QPushButton *>(QLatin1String(button))->click();
        QVERIFY2(picked, qPrintable(caption));
    }

    // One picture per page of the editor as it shows the download, to look at.
    static void saveEveryPage(frmConfiguration &editor)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        static const std::array<const char *, 9> sitePages = {"general", "comm",  "timers",   "telco", "logs",
                                                              "email",   "clock", "advanced", "other"};
        for (int i = 0; i < 9; ++i) {
            editor.SelectConfigTab(frmConfiguration::SiteTab, i, 0);
            QVERIFY(editor.grab().save(folder + QStringLiteral("config-site-%1.png").arg(sitePages[size_t(i)])));
        }
        static const std::array<const char *, 6> channelPages = {"telemetry", "meteralarms", "statusalarms",
                                                                 "relays",    "dialout",     "emails"};
        for (int i = 0; i < 6; ++i) {
            editor.SelectConfigTab(frmConfiguration::ChannelsTab, i, 2);
            QVERIFY(editor.grab().save(folder + QStringLiteral("config-channel-%1.png").arg(channelPages[size_t(i)])));
        }
        editor.SelectConfigTab(frmConfiguration::SiteTab, 0, 0);
    }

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

    // The operator's round trip: the editor downloads the unit's configuration, a changed label
    // goes up with "Upload Changes Only", and the unit then holds it.
    void downloadsEditsAndUploadsThroughTheEditor()
    {
        SitesHome h;
        h.logIn(QStringLiteral("admin"), 3);
        SimProcess sim;
        QVERIFY(h.startSerialSim(sim, 1));
        QVERIFY(h.connectSerial(0, 1));
        h.sites->runCommand(SiteCommand::Configure);
        frmConfiguration &editor = h.sites->configurationWindow();
        auto *label = editor.findChild<QLineEdit *>(QStringLiteral("txtSiteLabel"));
        auto *upload = editor.findChild<QPushButton *>(QStringLiteral("cmdProgram"));

        choose(editor, "cmdDownload", QStringLiteral("Download Everything"));
        QTRY_VERIFY_WITH_TIMEOUT(label->text().startsWith(QLatin1String("Sim ")) && upload->isEnabled(), 30000);
        QVERIFY(!h.program().globalHold);
        saveEveryPage(editor);

        label->setText(QStringLiteral("North Pump"));
        choose(editor, "cmdProgram", QStringLiteral("Upload Changes Only"));
        QTRY_VERIFY_WITH_TIMEOUT(upload->isEnabled(), 30000);
        const QByteArray unit = QByteArray::fromHex(sim.dump().value(QStringLiteral("seeprom")).toString().toLatin1());
        QVERIFY(unit.contains("North Pump"));
        QCOMPARE(h.program().siteData(0).seeprom.SiteLabel, QStringLiteral("North Pump"));

        // After "Upload Everything" the unit holds all of it: closing asks nothing.
        label->setText(QStringLiteral("South Pump"));
        choose(editor, "cmdProgram", QStringLiteral("Upload Everything"));
        QTRY_VERIFY_WITH_TIMEOUT(upload->isEnabled(), 60000);
        const size_t asked = h.home.dialogs.shown.size();
        editor.saveAndClose();
        QCOMPARE(h.home.dialogs.shown.size(), asked);
        QVERIFY(!editor.isVisible());
    }

    // A site without a master code gets the access-code window beside the editor; it does not
    // stop the program, and it goes with its site.
    void accessCodesOpenBesideTheEditorAndGoWithTheirSite()
    {
        SitesHome h;
        h.logIn(QStringLiteral("admin"), 3);
        h.sites->addSite(false);
        h.program().siteData(0).eeprom.SERIALPW[3] = SitesHome::masterCode();
        h.sites->selectSite(1);
        h.sites->runCommand(SiteCommand::Configure);
        auto *codes = h.sites->findChild<frmAccessCodes *>();
        QVERIFY(codes && codes->isVisible());
        QCOMPARE(&codes->site(), &h.sites->site(1));
        QVERIFY(h.sites->configurationWindow().isVisible());

        h.sites->removeSite(1, false);
        QTRY_VERIFY(!h.sites->findChild<frmAccessCodes *>());
    }

    // Connect on a new site without a port opens the editor at its port list; once a port is
    // chosen and saved, the site connects.
    void connectWithoutAPortOpensThePortChoice()
    {
        SitesHome h;
        h.logIn(QStringLiteral("admin"), 3);
        SimProcess sim;
        QVERIFY(h.startSerialSim(sim, 2));
        QVERIFY(!h.connectSerial(0, 0));

        frmConfiguration &editor = h.sites->configurationWindow();
        QVERIFY(editor.isVisible());
        auto *ports = editor.findChild<QComboBox *>(QStringLiteral("cmbPort"));
        QVERIFY(ports && ports->isVisible());
        const int simPort = ports->findText(QStringLiteral("COM2  "), Qt::MatchStartsWith);
        QVERIFY2(simPort >= 0, qPrintable(ports->itemText(0)));
        ports->setCurrentIndex(simPort);
        editor.findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(h.sites->site(0).IsConnected(), 20000);
        QCOMPARE(h.program().siteData(0).record.Ser.PortNum, 2);
        h.sites->site(0).Disconnect();
    }
};

KORVO_TEST(ConfigureWindowTest)
#include "tst_configurewindow.moc"
