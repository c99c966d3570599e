/*
 * Tests for the sites window, driven through the SitesHome fixture, which holds the program, the
 * sites window, the workspace, a temporary home and scripted dialogs that answer questions and
 * file choices from queues. The helpers in the anonymous namespace turn the rights maps of
 * SitesWindowRights into sorted command lists, so that a data row can state the expected set of
 * entries, separators and buttons in any order. The remaining tests run commands, add, delete and
 * select sites, save and reload workspaces and log users in. They then check the counts, tab
 * texts, site data, dialog records and files on disk that result.
 */
#include "IniFile.h"
#include "MainToolBar.h"
#include "Program.h"
#include "RelayOperation.h"
#include "SimProcess.h"
#include "Site.h"
#include "SitePanel.h"
#include "SitesHome.h"
#include "SitesMenus.h"
#include "SitesWindowRights.h"
#include "SitesWorkspace.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "UserSession.h"
#include "frmKorvo.h"
#include "frmMain.h"
#include "frmMeter.h"
#include "frmMultiView.h"
#include "frmConfiguration.h"
#include "frmEmailList.h"
#include "frmPhoneList.h"
#include "vqUserColl.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

using Commands = QList<SiteCommand>;

// Keeps only the keys mapped to true, sorted so the result compares equal to a sorted()
// expectation; e.g. {AddSite: true, DeleteSite: false} gives [AddSite].
Commands granted(const QMap<SiteCommand, bool> &rights)
{
    Commands commands;
    for (auto it = rights.cbegin(); it != rights.cend(); ++it) {
        if (it.value())
            commands << it.key();
    }
    std::sort(commands.begin(), commands.end());
    return commands;
}

// Takes the list by value and sorts the copy, so that QCOMPARE tests the same set of commands no
// matter in which order a row listed them.
Commands sorted(Commands list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Drops every occurrence of each command in removed and ignores commands that are absent; e.g.
// without(controllerButtons, DirectOnly) loses only X10Control and keeps AddSite, DeleteSite and
// VirtualMeters.
Commands without(Commands list, const Commands &removed)
{
    for (const SiteCommand r : removed)
        list.removeAll(r);
    return list;
}

// Every menu entry whose visibility forUser decides; rightsFollowLevelAndLink requires entryShown
// to have exactly these keys, whatever the level.
const Commands AllEntries{
    SiteCommand::SaveSiteFile,    SiteCommand::SaveSiteFileAs, SiteCommand::UpdateFirmware,
    SiteCommand::ExportSiteFile,  SiteCommand::AddSite,        SiteCommand::DeleteSite,
    SiteCommand::VoiceControl,    SiteCommand::EventScheduler, SiteCommand::MasterPhoneList,
    SiteCommand::MasterEmailList, SiteCommand::Configure,      SiteCommand::ProgramOptions,
    SiteCommand::ManageUsers,     SiteCommand::X10Control,     SiteCommand::VirtualMeters,
    SiteCommand::Scripting,       SiteCommand::AuditTrail,
};
// Separators are named by the command whose entry they sit above, as SitesMenus::separatorAbove
// looks them up.
const Commands AllSeparators{SiteCommand::ProgramOptions, SiteCommand::Alarms,  SiteCommand::Configure,
                             SiteCommand::UpdateFirmware, SiteCommand::ManageUsers, SiteCommand::AddSite,
                             SiteCommand::ImportSiteFile};
// The toolbar buttons by the commands they run ("vctrl", "events", "phonelist", "emaillist",
// "configuration", "options", "userConfig", "x10", "vm", "scripts", "addsite", "removesite").
const Commands AllButtons{SiteCommand::VoiceControl,    SiteCommand::EventScheduler, SiteCommand::MasterPhoneList,
                          SiteCommand::MasterEmailList, SiteCommand::Configure,      SiteCommand::ProgramOptions,
                          SiteCommand::ManageUsers,     SiteCommand::X10Control,     SiteCommand::VirtualMeters,
                          SiteCommand::Scripting,       SiteCommand::AddSite,        SiteCommand::DeleteSite};
// What the unit's web server does not offer, as menu entries and as toolbar buttons.
const Commands DirectOnly{SiteCommand::VoiceControl, SiteCommand::EventScheduler, SiteCommand::MasterPhoneList,
                          SiteCommand::X10Control};

// Answers the program options window that naming a new workspace shows.
struct OptionsWindowCloser
{
    // Every 100 ms, rejects whatever modal dialog is active, so that a save which opens the
    // program options window can return instead of blocking the test.
    OptionsWindowCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                window->reject();
        });
        timer.start(100);
    }
    // Owned by the closer, so the polling ends when the closer's enclosing block ends, right after
    // the save that needed it.
    QTimer timer;
};

// Searches recursively and answers true as soon as one *.kws file exists anywhere below folder.
bool anyWorkspaceFileUnder(const QString &folder)
{
    QDirIterator it(folder, {QStringLiteral("*.kws")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}

} // namespace

// The sites window: what each level may see and run, adding and removing sites, the user's
// level and relay rights on every site, the close request and selecting a site's channel tab.
class SitesWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // One row per level (255 nobody, 0 reader, 1 controller, 2 and 3 administrators) for each of
    // the two links; nobody and reader get nothing shown or enabled at all.
    void rightsFollowLevelAndLink_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("directLink");
        QTest::addColumn<Commands>("entries");
        QTest::addColumn<Commands>("separators");
        QTest::addColumn<Commands>("buttons");

        const Commands controllerEntries{SiteCommand::SaveSiteFile, SiteCommand::SaveSiteFileAs, SiteCommand::X10Control,
                                         SiteCommand::VirtualMeters};
        const Commands controllerButtons{SiteCommand::AddSite, SiteCommand::DeleteSite, SiteCommand::X10Control,
                                         SiteCommand::VirtualMeters};
        const Commands controllerSeparators{SiteCommand::AddSite, SiteCommand::ImportSiteFile};
        for (const bool direct : {true, false}) {
            // Over the web server the DirectOnly commands leave the entries and buttons, while the
            // separators stay as they are on a direct link.
            const Commands notOverWeb = direct ? Commands{} : DirectOnly;
            const char *link = direct ? "direct" : "web server";
            QTest::addRow("nobody, %s", link) << 255 << direct << Commands{} << Commands{} << Commands{};
            QTest::addRow("reader, %s", link) << 0 << direct << Commands{} << Commands{} << Commands{};
            // E.g. a controller over the web server expects the entries SaveSiteFile,
            // SaveSiteFileAs and VirtualMeters, since X10Control is direct only.
            QTest::addRow("controller, %s", link) << 1 << direct << without(controllerEntries, notOverWeb)
                                                  << controllerSeparators << without(controllerButtons, notOverWeb);
            for (const int admin : {2, 3}) {
                QTest::addRow("level %d, %s", admin, link) << admin << direct << without(AllEntries, notOverWeb)
                                                           << AllSeparators << without(AllButtons, notOverWeb);
            }
        }
    }

    void rightsFollowLevelAndLink()
    {
        QFETCH(int, level);
        QFETCH(bool, directLink);
        QFETCH(Commands, entries);
        QFETCH(Commands, separators);
        QFETCH(Commands, buttons);

        // The state holds three maps from command to shown or enabled; the first three checks
        // demand a decision for every element, the last three compare which ones are granted.
        const SitesWindowRights::State state = SitesWindowRights::forUser(level, directLink);
        // Every element is decided, shown or not.
        QCOMPARE(sorted(state.entryShown.keys()), sorted(AllEntries));
        QCOMPARE(sorted(state.separatorShown.keys()), sorted(AllSeparators));
        QCOMPARE(sorted(state.buttonEnabled.keys()), sorted(AllButtons));

        QCOMPARE(granted(state.entryShown), sorted(entries));
        QCOMPARE(granted(state.separatorShown), sorted(separators));
        QCOMPARE(granted(state.buttonEnabled), sorted(buttons));
    }

    // mayRun is checked apart from the toolbar: an enabled button does not by itself let its
    // command run.
    void commandsRunForTheirLevels_data()
    {
        QTest::addColumn<SiteCommand>("command");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("runs");

        // The toolbar's add and remove buttons are enabled for a Controller, yet only an
        // Administrator adds or removes sites.
        QTest::newRow("add, controller") << SiteCommand::AddSite << 1 << false;
        QTest::newRow("add, administrator") << SiteCommand::AddSite << 2 << true;
        QTest::newRow("add, super administrator") << SiteCommand::AddSite << 3 << true;
        QTest::newRow("delete, controller") << SiteCommand::DeleteSite << 1 << false;
        QTest::newRow("save site, controller") << SiteCommand::SaveSiteFile << 1 << false;
        QTest::newRow("save site, administrator") << SiteCommand::SaveSiteFile << 2 << true;
        QTest::newRow("options, controller") << SiteCommand::ProgramOptions << 1 << false;
        QTest::newRow("x10, controller") << SiteCommand::X10Control << 1 << true;
        QTest::newRow("x10, reader") << SiteCommand::X10Control << 0 << false;
        QTest::newRow("x10, nobody") << SiteCommand::X10Control << 255 << false;
        // The multi viewer runs even when nobody is logged in.
        QTest::newRow("multi viewer, nobody") << SiteCommand::MultiViewer << 255 << true;
        QTest::newRow("audit trail, controller") << SiteCommand::AuditTrail << 1 << false;
        QTest::newRow("audit trail, administrator") << SiteCommand::AuditTrail << 2 << true;
    }

    void commandsRunForTheirLevels()
    {
        QFETCH(SiteCommand, command);
        QFETCH(int, level);
        QFETCH(bool, runs);
        QCOMPARE(SitesWindowRights::mayRun(command, level), runs);
    }

    // One window per list for the whole program, on the selected site or the editor's; a store
    // goes into the site file like the editor's.
    void masterListsOpenForTheirSiteAndSaveItsFile()
    {
        SitesHome f;
        f.logIn(QStringLiteral("adm"), 2);
        QVERIFY(f.sites->addSite(false));
        f.sites->selectSite(1);
        // Running the phone list command on selected site 1 opens the one phone list window on
        // that site.
        f.sites->runCommand(SiteCommand::MasterPhoneList);
        QPointer<frmPhoneList> phones = f.sites->phoneListWindow();
        QVERIFY(phones && phones->isVisible());
        QCOMPARE(&phones->site(), &f.sites->site(1));
        // A second run reuses the open window instead of creating another.
        f.sites->runCommand(SiteCommand::MasterPhoneList);
        QCOMPARE(f.sites->phoneListWindow(), phones.data());

        f.sites->openConfiguration(0, frmConfiguration::SiteTab, 0, -1);
        frmConfiguration &editor = f.sites->configurationWindow();
        auto *edit = editor.findChild<QPushButton *>(QStringLiteral("cmdEditEmails"));
        QVERIFY(edit && edit->isEnabled());
        // The editor's own email button opens the email list on the editor's site, site 0.
        edit->click();
        frmEmailList *emails = f.sites->emailListWindow();
        QVERIFY(emails && emails->isVisible());
        QCOMPARE(&emails->site(), &f.sites->site(0));

        // The other site's phone window makes way for the editor's site, storing its change.
        phones->list().item(2, frmPhoneList::MemColumn)->setCheckState(Qt::Checked);
        const QString siteFile = f.home.path() + QStringLiteral("second.kst");
        // Site 1 has no site file yet, so storing its phone change asks for one; this queues the
        // answer to that file dialog.
        f.home.dialogs.chooseFileNext(siteFile);
        editor.findChild<QPushButton *>(QStringLiteral("cmdEditPhones"))->click();
        // The row checked in the memory column is stored as 1 in DialOutPHNumsEN[2] of site 1.
        QCOMPARE(f.program().siteData(1).seeprom.DialOutPHNumsEN[2], qint16(1));
        QTRY_VERIFY(QFile::exists(siteFile));
        QCOMPARE(&f.sites->phoneListWindow()->site(), &f.sites->site(0));
        // The old window is deleted later, so the test waits for the guarded pointer to clear.
        QTRY_VERIFY(!phones);
    }

    void aNewThirdSiteGetsItsDefaultsAndTheOthersKeepTheirs()
    {
        SitesHome f;
        Program &p = f.program();
        f.label(0, QStringLiteral("Harbour"));
        p.siteData(0).record.Ser.PortNum = 4;

        QVERIFY(f.sites->addSite(false));
        QVERIFY(f.sites->addSite(false));

        QCOMPARE(f.sites->siteCount(), 3);
        QCOMPARE(p.siteCount(), 3);
        // Tab texts end in a space; new sites are labelled Site_N after their position, N counting
        // from 1.
        QCOMPARE(f.tabTexts(), (QStringList{"Harbour ", "Site_2 ", "Site_3 "}));
        QCOMPARE(p.siteData(2).seeprom.SiteLabel, QStringLiteral("Site_3"));
        // A new site gets 32 meter labels, numbered from Meter 1.
        for (int c = 0; c < 32; ++c)
            QCOMPARE(p.siteData(2).seeprom.MeterLabels[size_t(c)], QStringLiteral("Meter %1").arg(c + 1));
        QCOMPARE(p.siteData(0).record.Ser.PortNum, 4);
        // Only the new site starts without a serial port; site 0 keeps the port 4 set above.
        QCOMPARE(p.siteData(2).record.Ser.PortNum, 0);
        QVERIFY(!f.sites->siteChanging());
        QVERIFY(f.main.toolBar()->button(SiteCommand::AddSite)->isEnabled());
    }

    void theAddButtonAddsForAnAdministratorOnly()
    {
        SitesHome f;
        QAction *add = f.main.toolBar()->button(SiteCommand::AddSite);

        f.logIn(QStringLiteral("ctl"), 1);
        const SitesMenus &menus = f.sites->menus();
        QVERIFY(menus.entry(SiteCommand::SaveSiteFile)->isVisible());
        QVERIFY(!menus.entry(SiteCommand::AddSite)->isVisible());
        // For a controller the separator above the hidden add entry still shows, as
        // controllerSeparators says.
        QVERIFY(menus.separatorAbove(SiteCommand::AddSite)->isVisible());
        QVERIFY(!menus.separatorAbove(SiteCommand::Alarms)->isVisible());
        // The button is enabled for a controller, yet triggering it adds nothing, since mayRun
        // refuses AddSite at level 1.
        QVERIFY(add->isEnabled());
        add->trigger();
        QCOMPARE(f.sites->siteCount(), 1);

        f.logIn(QStringLiteral("adm"), 2);
        QVERIFY(menus.entry(SiteCommand::AddSite)->isVisible());
        add->trigger();
        QCOMPARE(f.sites->siteCount(), 2);
    }

    void deleteWithOneTabAsksNothing()
    {
        SitesHome f;
        f.logIn(QStringLiteral("adm"), 2);
        // With one site left, deleting does nothing and asks no question, so this queued answer
        // stays unused.
        f.home.dialogs.answerNext(true);
        f.sites->runCommand(SiteCommand::DeleteSite);
        QCOMPARE(f.sites->siteCount(), 1);
        QCOMPARE(f.home.dialogs.count(QStringLiteral("question")), 0);
    }

    void deletingTheLastTabLeavesTheWorkspaceAlone()
    {
        SitesHome f;
        Program &p = f.program();
        f.logIn(QStringLiteral("adm"), 2);
        f.sites->addSite(false);
        f.sites->addSite(false);
        f.sites->selectSite(2);

        // A declined question leaves all three sites in place.
        f.home.dialogs.answerNext(false);
        f.sites->runCommand(SiteCommand::DeleteSite);
        QCOMPARE(f.sites->siteCount(), 3);

        f.home.dialogs.answerNext(true);
        f.sites->runCommand(SiteCommand::DeleteSite);
        // shown.back() is the most recent dialog, the question about the selected site 2.
        const ScriptedDialogs::Shown &asked = f.home.dialogs.shown.back();
        QCOMPARE(asked.kind, QStringLiteral("question"));
        QCOMPARE(asked.text, QStringLiteral("Remove Site_3?"));
        QCOMPARE(asked.title, QStringLiteral("Removing site..."));

        QCOMPARE(f.sites->siteCount(), 2);
        QCOMPARE(f.tabTexts(), (QStringList{"Site_1 ", "Site_2 "}));
        QCOMPARE(p.siteCount(), 2);
        // Deleting the selected last site moves the selection back to site 0.
        QCOMPARE(f.sites->selectedSite(), 0);
        // The workspace was never saved and removing the last tab neither asks for a file nor
        // writes a .kws file.
        QVERIFY(f.home.dialogs.fileDialogs.empty());
        QVERIFY(!anyWorkspaceFileUnder(f.home.path()));
    }

    void deletingAMiddleSiteSavesTheWorkspaceAndKeepsTheOthersInPlace()
    {
        SitesHome f;
        Program &p = f.program();
        f.users.securityKey = QStringLiteral("site-key-1");
        f.logIn(QStringLiteral("adm"), 2);
        f.sites->addSite(false);
        f.sites->addSite(false);
        const QString data = f.home.path() + QStringLiteral("data/");
        const QStringList names{"Alpha", "Bravo", "Charlie"};
        for (int i = 0; i < 3; ++i) {
            f.label(i, names[i]);
            p.siteData(i).record.SiteFile = data + names[i] + QStringLiteral(".ste");
        }
        p.siteData(2).record.Ser.PortNum = 7;

        // The first save names the workspace and each site file, and shows the program options once.
        const QString workspaceFile = data + QStringLiteral("three.kws");
        // Answers are consumed in order: the workspace file first, then one site file per site.
        f.home.dialogs.chooseFileNext(workspaceFile);
        for (const QString &name : names)
            f.home.dialogs.chooseFileNext(data + name + QStringLiteral(".ste"));
        {
            OptionsWindowCloser closer;
            f.sites->runCommand(SiteCommand::SaveWorkspace);
        }
        // Every queued file answer was used by the save.
        QVERIFY(f.home.dialogs.files.empty());
        // The WORKSPACE section's Sites key holds the number of sites, read back from the INI
        // file.
        QCOMPARE(ReadIniValue(QStringLiteral("WORKSPACE"), QStringLiteral("Sites"), workspaceFile), QStringLiteral("3"));

        f.sites->selectSite(1);
        f.home.dialogs.answerNext(true);
        const size_t fileDialogsBefore = f.home.dialogs.fileDialogs.size();
        // Kept to prove that the same Site object shifts down, rather than a new one being built.
        const Site *charlie = &f.sites->site(2);
        f.sites->runCommand(SiteCommand::DeleteSite);

        // The site after it moved down one place as it was, without a reload.
        QCOMPARE(&f.sites->site(1), charlie);
        QCOMPARE(charlie->SiteIndex(), 1);
        QCOMPARE(&charlie->data(), &p.siteData(1));

        QCOMPARE(f.home.dialogs.lastText(), QStringLiteral("Remove Bravo?"));
        // The files exist now: nothing more is asked.
        QCOMPARE(f.home.dialogs.fileDialogs.size(), fileDialogsBefore);
        QCOMPARE(f.sites->siteCount(), 2);
        QCOMPARE(f.tabTexts(), (QStringList{"Alpha ", "Charlie "}));
        QCOMPARE(p.siteCount(), 2);
        QCOMPARE(p.siteData(1).record.SiteFile, data + QStringLiteral("Charlie.ste"));
        QCOMPARE(p.siteData(1).record.Ser.PortNum, 7);
        QCOMPARE(ReadIniValue(QStringLiteral("WORKSPACE"), QStringLiteral("Sites"), workspaceFile), QStringLiteral("2"));
        // After the removal the workspace's second site entry points to Charlie's file.
        QCOMPARE(ReadIniValue(QStringLiteral("Sites"), QStringLiteral("Site2"), workspaceFile),
                 data + QStringLiteral("Charlie.ste"));
        // The removed site's own file stays where it is.
        QVERIFY(QFile::exists(data + QStringLiteral("Bravo.ste")));
        QVERIFY(!f.sites->siteChanging());
    }

    void aSavedWorkspaceBringsBackItsTabsAndWindows()
    {
        SitesHome f;
        Program &p = f.program();
        f.users.securityKey = QStringLiteral("site-key-1");
        f.logIn(QStringLiteral("adm"), 3);
        f.sites->addSite(false);
        f.sites->addSite(false);
        const QString data = f.home.path() + QStringLiteral("data/");
        for (int i = 0; i < 3; ++i)
            p.siteData(i).record.SiteFile = data + QStringLiteral("s%1.ste").arg(i);
        f.label(2, QStringLiteral("Charlie"));
        f.sites->panel(1).CreateMeterDLG(3, true, 1500, 1200, 4500, 3000);
        // Recorded so that the meter window's place can be compared after the reload.
        const QRect meterPlace = f.sites->panel(1).dlgMeterObj(3)->geometry();
        f.sites->showMultiView();
        f.sites->multiView()->setDisplayStyle(MultiViewTable::Style::ChannelPerRow);
        f.sites->selectSite(2);

        const QString workspaceFile = data + QStringLiteral("round.kws");
        f.home.dialogs.chooseFileNext(workspaceFile);
        for (int i = 0; i < 3; ++i)
            f.home.dialogs.chooseFileNext(p.siteData(i).record.SiteFile);
        {
            OptionsWindowCloser closer;
            QVERIFY(f.workspace->saveCurrent());
        }
        f.sites->multiView()->close();
        // Resetting drops to a single site and closes the meter window of panel 1.
        f.sites->resetSites();
        QCOMPARE(f.sites->siteCount(), 1);
        QVERIFY(!f.sites->panel(0).dlgMeterObj(3));

        // Reloading brings back the site count, labels, selected site, meter window geometry and
        // multi viewer style saved above.
        f.workspace->reloadCurrent();
        QCOMPARE(f.sites->siteCount(), 3);
        QCOMPARE(f.tabTexts().at(2), QStringLiteral("Charlie "));
        QCOMPARE(f.sites->selectedSite(), 2);
        const frmMeter *meter = f.sites->panel(1).dlgMeterObj(3);
        QVERIFY(meter);
        QCOMPARE(meter->geometry(), meterPlace);
        QVERIFY(f.sites->multiView()->isVisible());
        QCOMPARE(f.sites->multiView()->displayStyle(), MultiViewTable::Style::ChannelPerRow);
    }

    void cancellingTheSaveKeepsEverySite()
    {
        SitesHome f;
        Program &p = f.program();
        f.logIn(QStringLiteral("adm"), 2);
        f.sites->addSite(false);
        f.sites->addSite(false);
        const QStringList names{"Alpha", "Bravo", "Charlie"};
        for (int i = 0; i < 3; ++i)
            f.label(i, names[i]);
        f.sites->selectSite(1);

        // The workspace was never saved: the middle site goes only once it has a file.
        f.home.dialogs.answerNext(true);
        // An empty path stands for a cancelled file dialog; the deletion then stops before
        // removing anything.
        f.home.dialogs.chooseFileNext(QString());
        f.sites->runCommand(SiteCommand::DeleteSite);

        // Exactly one file dialog was shown, and after its cancel neither the site file nor a
        // workspace file was set or written.
        QCOMPARE(f.home.dialogs.fileDialogs.size(), size_t(1));
        QCOMPARE(f.sites->siteCount(), 3);
        QCOMPARE(f.tabTexts(), (QStringList{"Alpha ", "Bravo ", "Charlie "}));
        QCOMPARE(p.siteData(1).record.SiteFile, QString());
        QVERIFY(!anyWorkspaceFileUnder(f.home.path()));
    }

    void updateUserGivesEverySiteTheLevelAndRelayRights_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("caption");
        QTest::newRow("nobody") << 255 << "Not Logged in";
        QTest::newRow("reader") << 0 << "Reader Access";
        QTest::newRow("controller") << 1 << "Controller Access";
        QTest::newRow("administrator") << 2 << "Administrator Access";
        QTest::newRow("super administrator") << 3 << "Super Administrator Access";
    }

    void updateUserGivesEverySiteTheLevelAndRelayRights()
    {
        QFETCH(int, level);
        QFETCH(QString, caption);
        SitesHome f;
        Program &p = f.program();
        f.sites->addSite(false);
        // At site 1 the operator may not raise channel 1 nor lower channel 2; site 2 has no
        // entry for them.
        SiteRecord::UserRestriction own;
        own.UserName = QStringLiteral("op");
        // As the checks below bear out, read as two characters per channel, raise then lower,
        // where '0' bars: "01" bars raising channel 1 and "10" bars lowering channel 2.
        own.Restrictions = QStringLiteral("0110") + QString(SiteRecord::UserRestriction::Length - 4, QLatin1Char('1'));
        p.siteData(0).record.UserRestrictions = {own};

        // Level 255 means nobody logged in, so the sites are updated without a log-in.
        if (level == 255)
            f.sites->UpdateUser();
        else
            f.logIn(QStringLiteral("op"), level);

        for (int s = 0; s < 2; ++s) {
            QCOMPARE(f.sites->site(s).accessLevel(), level);
            QCOMPARE(f.sites->panel(s).accessLabel(0).text(), caption);
            const RelayOperation &relays = f.sites->panel(s).relayOperation();
            for (int c = 0; c < 8; ++c) {
                // Readers and nobody are barred both ways on every channel of both sites;
                // administrators have no bars, even on site 0 with its restriction text.
                const bool barredAll = level == 0 || level == 255;
                const bool ownText = level == 1 && s == 0;
                QCOMPARE(relays.restrictions(c).swRaise, barredAll || (ownText && c == 0));
                QCOMPARE(relays.restrictions(c).swLower, barredAll || (ownText && c == 1));
            }
        }
    }

    // A log-in takes every site off its line; the ones that were connected connect again after it.
    void theSitesThatWereConnectedConnectAgainAfterALogIn()
    {
        SitesHome f;
        f.logIn(QStringLiteral("admin"), 3);
        f.sites->addSite(false);
        SimProcess sim;
        QVERIFY(f.startSerialSim(sim, 1));
        QVERIFY(f.connectSerial(0, 1));

        // Site 1 was never connected, so reconnecting brings back site 0 alone.
        f.sites->disconnectAllSites();
        QVERIFY(!f.sites->site(0).IsConnected());
        f.sites->reconnectSites();
        QVERIFY(f.sites->site(0).IsConnected());
        QVERIFY(!f.sites->site(1).IsConnected());
    }

    void exitAsksForTheShutdown()
    {
        SitesHome f;
        // The Exit entry and requestClose each emit closeRequested once.
        QSignalSpy closing(f.sites, &frmKorvo::closeRequested);
        f.sites->menus().entry(SiteCommand::Exit)->trigger();
        QCOMPARE(closing.count(), 1);
        f.sites->requestClose();
        QCOMPARE(closing.count(), 2);
    }

    void selectSiteAndGroupShowsTheSitesChannelTab()
    {
        SitesHome f;
        f.sites->addSite(false);
        // Two expansions give three channel tabs once the panel is rebuilt.
        f.program().siteData(1).eeprom.ExpansionCount = 2;
        f.sites->panel(1).UpdateKorvoGUI(255);
        QCOMPARE(f.sites->panel(1).tabCount(), 3);

        // "1:2" selects site 1 and its channel tab 2, showing that site's panel and hiding the
        // others.
        f.sites->SelectSiteAndGroup(QStringLiteral("1:2"));
        QCOMPARE(f.sites->selectedSite(), 1);
        QCOMPARE(f.sites->panel(1).currentTab(), 2);
        QVERIFY(f.sites->panel(1).isVisible());
        QVERIFY(!f.sites->panel(0).isVisible());

        // Without a group the first channel tab is shown.
        f.sites->SelectSiteAndGroup(QStringLiteral("1"));
        QCOMPARE(f.sites->panel(1).currentTab(), 0);
    }
};

// Registers the test class with the test runner.
KORVO_TEST(SitesWindowTest)
#include "tst_siteswindow.moc"
