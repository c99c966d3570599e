/*
 * Hosts the sites window: a tab strip over one SitePanel per Site, a table of menu and toolbar
 * commands, and the tool windows opened for a site. Each site lives in a SiteSlot in m_sites. The
 * slot's position equals the site's tab index and its SiteIndex, and adding or removing a site
 * keeps these and the Program's per-site tables in step. Commands from the menus or the main
 * window go through runCommand, which checks the user level's rights and runs the command under
 * ErrorTrap. Tool windows are held one per kind in guarded pointers, and when they close or their
 * site goes they are handed to m_retired rather than deleted on the spot.
 */
#include "frmKorvo.h"

#include "AccessLevels.h"
#include "AlarmWindows.h"
#include "ConfigTransfer.h"
#include "ConfigTransferBridge.h"
#include "ErrorTrap.h"
#include "HistoryRecorder.h"
#include "LocalUserAccounts.h"
#include "MainToolBar.h"
#include "Program.h"
#include "RelayOperation.h"
#include "ScriptWindows.h"
#include "Site.h"
#include "SitePanel.h"
#include "SitesMenus.h"
#include "SitesWindowRights.h"
#include "SitesWorkspace.h"
#include "SoftwareLogs.h"
#include "Twips.h"
#include "UserRestrictions.h"
#include "UserSession.h"
#include "VirtualMeterWindows.h"
#include "VoiceWindows.h"
#include "WorkspaceFile.h"
#include "frmAbout.h"
#include "frmAccessCodes.h"
#include "frmAuditTrail.h"
#include "frmConfiguration.h"
#include "frmEmailList.h"
#include "frmEvents.h"
#include "frmLocalUser.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmMeterCal.h"
#include "frmMultiView.h"
#include "frmPhoneList.h"
#include "frmTrend.h"
#include "modWait.h"
#include "vqUserColl.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTabBar>
#include <algorithm>

namespace {

// Everything "1" allows every relay; everything "0" bars them all.
QString relayRights(QChar c)
{
    return QString(1024, c);
}

} // namespace

// Pairs a site with its panel; the slot's place in m_sites is the site's tab index.
struct frmKorvo::SiteSlot
{
    std::unique_ptr<Site> site;
    // A child of the sites window, which owns it.
    SitePanel *panel = nullptr;
};

// The voice windows get a callback that disconnects the site they were opened for.
frmKorvo::frmKorvo(Program &program, UserSession &session, frmMain &main, QWidget *parent)
    : QWidget(parent), m_program(program), m_session(session), m_main(main), m_siteTab(new QTabBar(this)),
      m_menus(new SitesMenus(this)),
      m_voice(std::make_unique<VoiceWindows>(program, [](Site &site) { site.Disconnect(); }, this))
{
    setObjectName(QStringLiteral("frmKorvo"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    m_siteTab->setExpanding(false);
    m_siteTab->setDocumentMode(true);
    buildCommands();
    connect(m_menus, &SitesMenus::commandTriggered, this, &frmKorvo::runCommand);
    connect(&m_main, &frmMain::commandTriggered, this, &frmKorvo::runCommand);
    connect(&m_main, &frmMain::connectEntriesEnabled, this, [this](bool connectEnabled, bool disconnectEnabled) {
        m_menus->entry(SiteCommand::Connect)->setEnabled(connectEnabled);
        m_menus->entry(SiteCommand::Disconnect)->setEnabled(disconnectEnabled);
    });
    connect(m_siteTab, &QTabBar::tabBarClicked, this, &frmKorvo::tabClicked);
    // Both signals reach tabClicked, so a click on the current tab and a change of tab made in
    // code both refresh the site states.
    connect(m_siteTab, &QTabBar::currentChanged, this, &frmKorvo::tabClicked);
    // A double click on the strip opens the configuration editor as "C&onfigure..." does.
    connect(m_siteTab, &QTabBar::tabBarDoubleClicked, this, [this] { runCommand(SiteCommand::Configure); });
    // The session gets this window as its host, and the destructor clears it again.
    m_session.setHost(this);

    // The first tab, site and panel are made here. addSite(true) then gives that site its defaults
    // without adding another tab.
    m_siteTab->addTab(QString());
    createSite(0);
    addSite(true);
}

frmKorvo::~frmKorvo()
{
    // The host is cleared first. The panels are then deleted by hand, and deleting a child also
    // takes it out of this widget's children, so Qt does not delete it again. The sites go with
    // m_sites after the body.
    m_session.setHost(nullptr);
    // A panel reads its site until it goes, so the panels go before the sites.
    for (const auto &slot : m_sites)
        delete slot->panel;
}

void frmKorvo::buildCommands()
{
    // The index is resolved when a command runs, not when the table is built, so each command acts
    // on whichever tab is current at that moment.
    const auto selected = [this]() -> Site & { return site(selectedSite()); };
    m_commands = {
        {SiteCommand::Connect, [selected] { selected().Connect(); }},
        {SiteCommand::Disconnect, [selected] { selected().Disconnect(); }},
        {SiteCommand::WorkOffline, [this] { workOffline(); }},
        {SiteCommand::AddSite, [this] { addSite(false); }},
        {SiteCommand::DeleteSite, [this] { deleteSelectedSite(); }},
        {SiteCommand::Alarms, [this] { showAlarms(); }},
        {SiteCommand::LogIn, [this] { m_session.LogIn(); }},
        {SiteCommand::LogOut, [this] { m_session.LogOut(); }},
        {SiteCommand::ManageUsers,
         [this] {
             // The accounts work on the selected site's record. The callback they are given saves
             // the current workspace when one is set.
             LocalUserAccounts accounts(m_session, &m_program.siteData(selectedSite()).record, [this] {
                 if (m_workspace)
                     m_workspace->saveCurrent();
             });
             frmLocalUser window(accounts, &m_main);
             window.exec();
         }},
        {SiteCommand::About,
         [this] {
             // The firmware version comes from the selected site's stored unit image.
             const EEPromImage &unit = m_program.siteData(selectedSite()).eeprom;
             frmAbout about(unit.FirmWareVersionMajor, unit.FirmWareVersionMinor, &m_main);
             about.exec();
         }},
        {SiteCommand::Exit, [this] { requestClose(); }},
        {SiteCommand::MultiViewer, [this] { showMultiView(); }},
        {SiteCommand::Trends, [this] { openTrend(selectedSite(), 0); }},
        {SiteCommand::AuditTrail, [this] { openAuditTrail(); }},
        {SiteCommand::Configure, [this] { openConfiguration(selectedSite(), frmConfiguration::SiteTab, 0, -1); }},
        {SiteCommand::MasterPhoneList, [this] { openMasterPhoneList(selectedSite()); }},
        {SiteCommand::MasterEmailList, [this] { openMasterEmailList(selectedSite()); }},
        {SiteCommand::EventScheduler, [this] { openEventScheduler(selectedSite()); }},
        {SiteCommand::X10Control, [this] { openX10(selectedSite()); }},
        {SiteCommand::VoiceControl, [selected, this] { m_voice->open(selected()); }},
        {SiteCommand::UpdateFirmware, [this] { openFirmwareUpdater(selectedSite()); }},
        {SiteCommand::Scripting,
         [this] {
             if (m_scripts)
                 m_scripts->showScriptsWindow();
         }},
        {SiteCommand::VirtualMeters,
         [this] {
             if (m_virtualMeters)
                 m_virtualMeters->showDefinitions(selectedSite());
         }},
    };
    // The file commands need the workspace object and act on the selected site.
    const auto onFiles = [this](std::function<void(SitesWorkspace &, int)> command) {
        // Wraps a file command so that it does nothing while no workspace is set. Otherwise it
        // receives the workspace and the index selected at the moment it runs.
        return [this, command] {
            if (m_workspace)
                command(*m_workspace, selectedSite());
        };
    };
    m_commands.insert(SiteCommand::NewWorkspace, onFiles([](SitesWorkspace &w, int) { w.newWorkspace(); }));
    m_commands.insert(SiteCommand::LoadWorkspace, onFiles([](SitesWorkspace &w, int) { w.loadChosenWorkspace(); }));
    m_commands.insert(SiteCommand::SaveWorkspace, onFiles([](SitesWorkspace &w, int) { w.saveCurrent(); }));
    m_commands.insert(SiteCommand::SaveWorkspaceAs, onFiles([](SitesWorkspace &w, int) { w.saveAs(); }));
    m_commands.insert(SiteCommand::ProgramOptions, onFiles([](SitesWorkspace &w, int) { w.showOptionsWindow(); }));
    m_commands.insert(SiteCommand::LoadSiteFile, onFiles([this](SitesWorkspace &w, int s) {
                          // Loading a site file first disconnects that site.
                          site(s).Disconnect();
                          w.loadSiteFile(s, QString());
                      }));
    m_commands.insert(SiteCommand::SaveSiteFile, onFiles([](SitesWorkspace &w, int s) { w.saveSiteFile(s); }));
    m_commands.insert(SiteCommand::SaveSiteFileAs, onFiles([](SitesWorkspace &w, int s) { w.saveSiteFileAs(s); }));
    m_commands.insert(SiteCommand::ImportSiteFile, onFiles([](SitesWorkspace &w, int s) { w.importSite(s); }));
    m_commands.insert(SiteCommand::ExportSiteFile, onFiles([](SitesWorkspace &w, int s) { w.exportSite(s); }));
}

void frmKorvo::runCommand(SiteCommand command)
{
    // A command the level may not run, or one with no handler in the table, is dropped without a
    // message; the rest run inside ErrorTrap::guard.
    if (!SitesWindowRights::mayRun(command, m_session.currentLevel()))
        return;
    const auto found = m_commands.constFind(command);
    if (found == m_commands.constEnd())
        return;
    ErrorTrap::guard(m_program, *found);
}

// Builds the configuration editor on first use and returns the same one afterwards;
// closeConfigurationWindow only hides it. The callbacks and the transfer bridge are wired once
// here, so code that needs m_configuration or m_configurationBridge calls this first.
frmConfiguration &frmKorvo::configurationWindow()
{
    if (!m_configuration) {
        m_configuration = new frmConfiguration(m_program, *this, this);
        m_configuration->setMailer(m_mailer);
        const auto saveSiteFile = [this](int s) {
            if (m_workspace)
                m_workspace->saveSiteFile(s);
        };
        frmConfiguration::Actions actions;
        actions.saveSiteFile = saveSiteFile;
        actions.openAccessCodes = [this](int s) { openAccessCodes(s); };
        actions.openCalibration = [this](int s, int channel) { openCalibration(s, channel); };
        actions.openMasterPhoneList = [this](int s) { openMasterPhoneList(s); };
        actions.openMasterEmailList = [this](int s) { openMasterEmailList(s); };
        m_configuration->setActions(std::move(actions));
        ConfigTransferBridge::Hooks hooks;
        hooks.saveSiteFile = saveSiteFile;
        hooks.showProgress = [this](int remaining, int total) { m_main.ShowProgressBar(remaining, total); };
        m_configurationBridge = new ConfigTransferBridge(m_program, *this, *m_configuration, hooks);
        m_configuration->setTransferActions(m_configurationBridge);
        // Queued: the connection waits on the unit, which must not happen inside the editor's Save.
        connect(m_configuration, &frmConfiguration::saved, this, &frmKorvo::connectOnceSaved, Qt::QueuedConnection);
    }
    return *m_configuration;
}

void frmKorvo::openAccessCodes(int siteIndex)
{
    // Called for its side effect: the bridge used below exists only after the editor has been
    // built.
    configurationWindow();
    // The same site's window is brought forward. Another site's window is retired before a new one
    // opens, so only one access-code window exists at a time.
    if (m_accessCodes && &m_accessCodes->site() == &site(siteIndex)) {
        m_accessCodes->raise();
        m_accessCodes->activateWindow();
        return;
    }
    retireToolWindow(m_accessCodes);
    auto *codes = new frmAccessCodes(m_program, site(siteIndex), this);
    ConfigTransfer &transfer = m_configurationBridge->transferOf(site(siteIndex));
    // A code the unit took is part of what it holds: no upload is offered for it on closing.
    connect(codes, &frmAccessCodes::passwordsSaved, &transfer, &ConfigTransfer::UpdateInfoForCompare);
    connect(codes, &QDialog::finished, this, [this] { retireToolWindow(m_accessCodes); });
    m_accessCodes = codes;
    codes->show();
}

void frmKorvo::openCalibration(int siteIndex, int channel)
{
    // Each call replaces the calibration window, even for the same site and channel.
    retireToolWindow(m_calibration);
    auto *calibration = new frmMeterCal(m_program, site(siteIndex), &panel(siteIndex), channel, this);
    // The meter window steers the editor: picking a channel shows it there, and saving one reloads
    // it.
    connect(calibration, &frmMeterCal::channelSelected, m_configuration, &frmConfiguration::showChannel);
    connect(calibration, &frmMeterCal::channelSaved, m_configuration, &frmConfiguration::reloadChannel);
    connect(calibration, &QDialog::finished, this, [this] { retireToolWindow(m_calibration); });
    m_calibration = calibration;
    calibration->show();
}

frmPhoneList *frmKorvo::phoneListWindow() const
{
    return m_phoneList;
}

frmEmailList *frmKorvo::emailListWindow() const
{
    return m_emailList;
}

void frmKorvo::openMasterPhoneList(int siteIndex)
{
    if (siteIndex < 0 || siteIndex >= siteCount())
        return;
    // A list for another site must close first. If that close is refused, the old list stays up
    // and the new site's list is not opened.
    if (m_phoneList && &m_phoneList->site() != &site(siteIndex)) {
        // The list of the other site keeps its edits: closing stores them first.
        if (!m_phoneList->close()) {
            m_phoneList->bringUp(); // a number the unit could not take is still being corrected
            return;
        }
        retireToolWindow(m_phoneList);
    }
    // Reached with no list, or after the other site's list was retired; a new list is then made
    // for this site.
    if (!m_phoneList) {
        auto *list = new frmPhoneList(m_program, site(siteIndex), this);
        connect(list, &frmPhoneList::listStored, this, &frmKorvo::masterListStored);
        connect(list, &frmPhoneList::closed, this, [this] { retireToolWindow(m_phoneList); });
        m_phoneList = list;
    }
    m_phoneList->bringUp();
}

void frmKorvo::openMasterEmailList(int siteIndex)
{
    if (siteIndex < 0 || siteIndex >= siteCount())
        return;
    if (m_emailList && &m_emailList->site() != &site(siteIndex)) {
        m_emailList->close();
        retireToolWindow(m_emailList);
    }
    if (!m_emailList) {
        auto *list = new frmEmailList(m_program, site(siteIndex), m_mailer, this);
        connect(list, &frmEmailList::listStored, this, &frmKorvo::masterListStored);
        connect(list, &frmEmailList::closed, this, [this] { retireToolWindow(m_emailList); });
        m_emailList = list;
    }
    m_emailList->bringUp();
}

// A stored master list is kept like the configuration editor keeps its pages: in the site file
// at once. The editor's channel page names master entries, so it shows them afresh.
void frmKorvo::masterListStored(int siteIndex)
{
    // The channel page is reloaded only while the editor is showing.
    if (m_configuration && m_configuration->isVisible())
        m_configuration->reloadChannel(m_configuration->channelIndex());
    if (m_workspace)
        m_workspace->saveSiteFile(siteIndex);
}

void frmKorvo::openEventScheduler(int siteIndex)
{
    if (siteIndex < 0 || siteIndex >= siteCount())
        return;
    // An events window for this site is brought up again. So is a window for another site whose
    // transfer is still running, so the transfer is not cut off.
    if (m_events && (&m_events->site() == &site(siteIndex) || m_events->transfer().running())) {
        m_events->show();
        m_events->raise();
        m_events->activateWindow();
        return;
    }
    if (m_events) {
        m_events->close();
        retireToolWindow(m_events);
    }
    frmEvents::Actions actions;
    actions.saveWorkspace = [this] {
        if (m_workspace)
            m_workspace->saveCurrent();
    };
    // The disconnect callback holds the site chosen now, not whatever tab is selected when it
    // runs.
    Site *shown = &site(siteIndex);
    actions.disconnectSite = [shown] { shown->Disconnect(); };
    actions.showProgress = [this](int remaining, int total) { m_main.ShowProgressBar(remaining, total); };
    auto *events = new frmEvents(m_program, *shown, std::move(actions), this);
    m_events = events;
    events->show();
}

void frmKorvo::openX10(int siteIndex)
{
    if (siteIndex < 0 || siteIndex >= siteCount())
        return;
    // The X10 window serves one site; asking for another site retires it and makes a new one.
    if (m_x10 && &m_x10->site() != &site(siteIndex))
        retireToolWindow(m_x10);
    if (!m_x10)
        m_x10 = new frmX10(m_program, site(siteIndex), this);
    m_x10->show();
    m_x10->raise();
    m_x10->activateWindow();
}

void frmKorvo::openFirmwareUpdater(int siteIndex)
{
    // Only one firmware updater exists at a time, whatever site is asked for: an open one is
    // raised and the requested site is ignored.
    if (m_firmware) {
        m_firmware->show();
        m_firmware->raise();
        m_firmware->activateWindow();
        return;
    }
    // An index out of range gives the updater a null site.
    Site *current = siteIndex >= 0 && siteIndex < siteCount() ? &site(siteIndex) : nullptr;
    m_firmware = new frmFWUpdater(m_program, current, m_session.users().securityKey, this);
    m_firmware->setAttribute(Qt::WA_DeleteOnClose);
    m_firmware->openWindow();
}

// The access-code and calibration windows stay open beside the editor; a closed one may still
// have an exchange waiting further up the stack, so it is freed only when no wait is left.
template <typename Window>
void frmKorvo::retireToolWindow(QPointer<Window> &window)
{
    if (!window)
        return;
    // The member is cleared first, so nothing reaches the window through it while it is being
    // hidden. disconnect(this) cuts every connection from the window to this object, including the
    // finished and closed lambdas that would retire it again.
    Window *closing = window;
    window = nullptr;
    closing->disconnect(this);
    closing->hide();
    // Ownership passes to m_retired; the window is not deleted here.
    m_retired.retire(std::unique_ptr<QObject>(closing));
}

void frmKorvo::closeToolWindowsOf(const Site &leaving)
{
    // Every tool window bound to the leaving site goes, so none keeps a reference to a Site that
    // is about to be retired.
    if (m_accessCodes && &m_accessCodes->site() == &leaving)
        retireToolWindow(m_accessCodes);
    if (m_calibration && &m_calibration->site() == &leaving)
        retireToolWindow(m_calibration);
    if (m_phoneList && &m_phoneList->site() == &leaving)
        retireToolWindow(m_phoneList);
    if (m_emailList && &m_emailList->site() == &leaving)
        retireToolWindow(m_emailList);
    if (m_events && &m_events->site() == &leaving)
        retireToolWindow(m_events);
    if (m_x10 && &m_x10->site() == &leaving)
        retireToolWindow(m_x10);
    m_voice->closeFor(leaving);
    if (m_virtualMeters)
        m_virtualMeters->closeFor(leaving);
}

void frmKorvo::openConfiguration(int siteIndex, int mainTab, int subTab, int channel)
{
    if (siteIndex < 0 || siteIndex >= siteCount())
        return;
    // Opening the editor in any other way cancels a pending connect-after-save set by choosePort.
    m_connectOnSave = -1;
    // The wait cursor covers building the editor the first time and loading the site's data.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    frmConfiguration &editor = configurationWindow();
    editor.LoadInitialData(siteIndex);
    editor.SelectConfigTab(mainTab, subTab, channel);
    QGuiApplication::restoreOverrideCursor();
}

void frmKorvo::choosePort(int siteIndex)
{
    // openConfiguration checks the index itself but reports nothing back, so the check is repeated
    // here.
    openConfiguration(siteIndex, frmConfiguration::SiteTab, frmConfiguration::CommPage, -1);
    if (siteIndex < 0 || siteIndex >= siteCount())
        return;
    configurationWindow().SelectPortChoice();
    // Set after opening the editor, because openConfiguration resets m_connectOnSave to -1.
    // Example: choosePort(2) opens site 2's comm page; the editor saves site 2 and
    // connectOnceSaved(2) runs later from the queue; site 2 then connects, and only once.
    m_connectOnSave = siteIndex;
}

void frmKorvo::connectOnceSaved(int siteIndex)
{
    // Only a save of the site that asked for a port leads to a connect. Any other save, or an
    // index no longer in range, is ignored and the wait is kept.
    if (siteIndex != m_connectOnSave || siteIndex >= siteCount())
        return;
    m_connectOnSave = -1;
    // Still without a port, the site asks again.
    site(siteIndex).Connect();
}

void frmKorvo::closeConfigurationWindow()
{
    if (m_configuration)
        m_configuration->hide();
}

void frmKorvo::createSite(int index)
{
    // The slot is pushed at the end, so index must equal the current site count for site(index)
    // and panel(index) to find it.
    auto slot = std::make_unique<SiteSlot>();
    slot->site = std::make_unique<Site>(m_program, index);
    slot->site->setLoginPrompt(this);
    slot->panel = new SitePanel(m_program, *slot->site, this);
    m_sites.push_back(std::move(slot));
    wireSite(index);
    SitePanel &created = panel(index);
    // Later panels copy the first panel's geometry, and only the selected site's panel is visible.
    if (index > 0)
        created.setGeometry(panel(0).geometry());
    created.setVisible(index == selectedSite());
}

void frmKorvo::wireSite(int index)
{
    Site &s = site(index);
    SitePanel &p = panel(index);
    // The lambdas read SiteIndex() when they fire rather than capturing index, because removing an
    // earlier site moves this one down.
    connect(&p, &SitePanel::siteCaptionChanged, this, [this, &s](const QString &caption) {
        m_siteTab->setTabText(s.SiteIndex(), caption);
    });
    connect(&p, &SitePanel::editorRequested, this, [this, &s](int mainTab, int subTab, int channel) {
        openConfiguration(s.SiteIndex(), mainTab, subTab, channel);
    });
    connect(&s, &Site::statusChanged, this, [this, &s] {
        showTabPicture(s.SiteIndex());
        followLinkKind();
    });
    connect(&s, &Site::accessCodesRequested, this, [this, &s] { openAccessCodes(s.SiteIndex()); });
    connect(&s, &Site::configurePortRequested, this, [this, &s] { choosePort(s.SiteIndex()); });
    connect(&p, &SitePanel::logNowClicked, &s, &Site::logNowRequested);
    connect(&p, &SitePanel::trendRequested, this, [this, &s](int channel) { openTrend(s.SiteIndex(), channel); });
    // Sites made after the alarm center, logs or history recorder were set are attached here.
    // setAlarms, setSoftwareLogs and setHistory attach the sites that already exist.
    if (m_alarms)
        m_alarms->attachSite(s);
    if (m_softwareLogs)
        m_softwareLogs->attachSite(s);
    if (m_history) {
        m_history->follow(s);
        p.setHistoryStore(&m_history->store());
    }
    // Only the selected site drives the main window's connect button.
    connect(&s, &Site::connectButtonState, this, [this, &s](bool showDisconnect) {
        if (s.SiteIndex() == selectedSite())
            m_main.updateConnectButton(showDisconnect);
    });
}

void frmKorvo::setAlarms(AlarmCenter *center, AlarmWindows *windows)
{
    // The previous center is detached before the new one takes over; a null center leaves alarms
    // detached.
    if (m_alarms)
        m_alarms->setSites(nullptr);
    m_alarms = center;
    m_alarmWindows = windows;
    if (!m_alarms)
        return;
    m_alarms->setSites(this);
    for (int i = 0; i < siteCount(); ++i)
        m_alarms->attachSite(site(i));
}

void frmKorvo::setMailer(SMTPMailer *mailer)
{
    m_mailer = mailer;
    if (m_configuration)
        m_configuration->setMailer(mailer);
}

void frmKorvo::setSoftwareLogs(SoftwareLogs *logs)
{
    m_softwareLogs = logs;
    for (int i = 0; m_softwareLogs && i < siteCount(); ++i)
        m_softwareLogs->attachSite(site(i));
}

void frmKorvo::setHistory(HistoryRecorder *recorder)
{
    m_history = recorder;
    for (int i = 0; m_history && i < siteCount(); ++i) {
        m_history->follow(site(i));
        panel(i).setHistoryStore(&m_history->store());
    }
}

frmTrend *frmKorvo::openTrend(int siteIndex, int channel)
{
    // Returns null when there is no history recorder or the index is out of range.
    if (!m_history || siteIndex < 0 || siteIndex >= siteCount())
        return nullptr;
    // Each request opens a window of its own, so that an operator can keep several trends in view.
    auto *window = new frmTrend(*m_history, m_program.clock(), m_program.dialogs(), this, &m_main);
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The trace is named by the site's label and shows the requested channel.
    window->addTrace(site(siteIndex).siteLabel(), channel, TrendKind::Value);
    window->show();
    return window;
}

frmAuditTrail *frmKorvo::openAuditTrail()
{
    if (!m_auditTrail)
        return nullptr;
    // One audit window is kept. A later request refreshes it, so it shows records added since it
    // opened; it deletes itself on close.
    if (!m_auditWindow) {
        m_auditWindow = new frmAuditTrail(*m_auditTrail, m_program.clock(), m_program.dialogs(), &m_main);
        m_auditWindow->setWindowFlag(Qt::Window);
        m_auditWindow->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        m_auditWindow->refresh();
    }
    m_auditWindow->show();
    m_auditWindow->raise();
    return m_auditWindow;
}

Site *frmKorvo::alarmSite(SiteId id) const
{
    const auto it = std::find_if(m_sites.begin(), m_sites.end(),
                                 [id](const auto &slot) { return slot->site->id() == id; });
    // Null when no site carries the id, for example after that site was removed.
    return it == m_sites.end() ? nullptr : (*it)->site.get();
}

Site *frmKorvo::currentSite() const
{
    const int index = selectedSite();
    // selectedSite() is never below 0, so only an index past the last site gives null.
    return index < siteCount() ? &site(index) : nullptr;
}

void frmKorvo::focusMeterWindow(Site &s, int channel)
{
    panel(s.SiteIndex()).CreateMeterDLG(channel, false);
}

void frmKorvo::logReadings(Site &s)
{
    // Emitting the site's signal does what the panel's Log Now button does, through the connection
    // made in wireSite.
    emit s.logNowRequested();
}

int frmKorvo::logIn()
{
    m_session.LogIn();
    return m_session.currentLevel();
}

Site &frmKorvo::site(int index) const
{
    return *m_sites.at(size_t(index))->site;
}

SitePanel &frmKorvo::panel(int index) const
{
    return *m_sites.at(size_t(index))->panel;
}

int frmKorvo::selectedSite() const
{
    // currentIndex() is -1 when there are no tabs; this clamps it to 0.
    return qMax(0, m_siteTab->currentIndex());
}

void frmKorvo::selectSite(int index)
{
    if (index >= 0 && index < siteCount())
        m_siteTab->setCurrentIndex(index);
}

std::vector<ShutdownParticipant *> frmKorvo::shutdownParticipants() const
{
    std::vector<ShutdownParticipant *> participants;
    for (const auto &slot : m_sites)
        participants.push_back(slot->site.get());
    return participants;
}

void frmKorvo::setAddRemoveEnabled(bool enabled)
{
    for (const SiteCommand command : {SiteCommand::AddSite, SiteCommand::DeleteSite}) {
        if (QAction *button = m_main.toolBar()->button(command))
            button->setEnabled(enabled);
        m_menus->entry(command)->setEnabled(enabled);
    }
}

bool frmKorvo::siteFileBusy() const
{
    // Reports true, with a message through PrintMsg, while the workspace is saving or loading a
    // site file.
    if (!m_workspace || !m_workspace->siteFileInProgress())
        return false;
    m_program.PrintMsg(QStringLiteral("Main"), QStringLiteral("A site file is being saved or loaded. Please wait ..."));
    return true;
}

bool frmKorvo::addSite(bool setDefault)
{
    // A site file being loaded or saved names its site by tab index, which this would change.
    if (siteFileBusy())
        return false;
    m_siteChanging = true;
    // Add and Delete stay disabled until the change is done, so a second click cannot start
    // another one.
    setAddRemoveEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // addSite(false) adds a tab and builds its site. addSite(true) only resets the last existing
    // tab's site to defaults, as the constructor and resetSites use it.
    if (!setDefault) {
        const int tab = m_siteTab->addTab(QStringLiteral(" Loading..."));
        // Lets the "Loading..." tab paint before the slow build starts.
        QCoreApplication::processEvents();
        // The new site's panel reads the site's entry while it is built.
        m_program.resizeSiteTables(tab + 1);
        createSite(tab);
    }
    // n is the last tab: the new one, or with setDefault the site being reset. Example: with three
    // tabs, addSite(false) makes tab 3 and n is 3.
    const int n = m_siteTab->count() - 1;
    ErrorTrap::guard(m_program, [&] {
        showTabPicture(n);
        // A site re-initialised as the only one starts from nothing: its record is made anew.
        m_program.resizeSiteTables(n + 1);
        m_program.setSiteDefaults(n);
    });
    ErrorTrap::guard(m_program, [&] { UpdateUser(); });
    ErrorTrap::guard(m_program, [&] { panel(n).UpdateKorvoGUI(255); });
    if (m_multiView)
        m_multiView->setChangeDisplay();
    // While this flag is set, tabClicked and SetUserRestrictions return at once; clearing it lets
    // them run again.
    m_siteChanging = false;
    if (!setDefault)
        layOut();
    QGuiApplication::restoreOverrideCursor();
    setAddRemoveEnabled(true);
    return true;
}

void frmKorvo::removeSite(int siteIndex, bool isDelete)
{
    if (siteIndex < 0 || siteIndex >= siteCount() || siteFileBusy())
        return;
    m_siteChanging = true;
    setAddRemoveEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The editor names its site by tab index, which a removal changes.
    closeConfigurationWindow();
    ErrorTrap::guard(m_program, [&] { site(siteIndex).Disconnect(); });
    ErrorTrap::guard(m_program, [&] { panel(siteIndex).DestroyAllDLGs(); });
    // The highest site is retired at once, except site 0 as the only site, which is kept with its
    // tab relabelled. Any other site is retired only after the workspace saves without it. With no
    // workspace, a site that is not the highest is not removed.
    const bool last = siteIndex == siteCount() - 1;
    if (last) {
        m_siteTab->setTabText(siteIndex, QStringLiteral(" Unloading..."));
        if (siteIndex != 0)
            ErrorTrap::guard(m_program, [&] { retireSite(siteIndex); });
    } else if (m_workspace) {
        // The workspace is saved without the site first; without a saved workspace the site
        // would be lost from it, so every site stays. The record is held by its owner here:
        // the save may wait in a dialog while other sites come and go.
        const std::shared_ptr<SiteData> removed = m_program.sharedSiteData(siteIndex);
        const QString siteFile = removed->record.SiteFile;
        // A delete marks the site's file so that the save leaves it out. If the save fails, the
        // old name is put back and the site stays.
        if (isDelete)
            removed->record.SiteFile = QString::fromLatin1(WorkspaceFile::DoNotSave);
        if (m_workspace->saveCurrent())
            ErrorTrap::guard(m_program, [&] { retireSite(siteIndex); });
        else
            removed->record.SiteFile = siteFile;
    }
    if (m_multiView)
        m_multiView->setChangeDisplay();
    m_siteChanging = false;
    setAddRemoveEnabled(true);
    QGuiApplication::restoreOverrideCursor();
}

void frmKorvo::retireSite(int index)
{
    // Tool windows are closed while site(index) still names this site. The slot is then taken out,
    // so that m_sites, the program's site data and the tabs shrink together.
    closeToolWindowsOf(site(index));
    std::unique_ptr<SiteSlot> slot = std::move(m_sites.at(size_t(index)));
    m_sites.erase(m_sites.begin() + index);
    m_program.removeSiteData(index);
    // The sites after it move down one place.
    for (int i = index; i < siteCount(); ++i)
        site(i).setSiteIndex(i);
    if (m_alarms)
        m_alarms->siteRemoved(slot->site->id());
    // Tab 0 is made current before the tab is removed, so the selection lands on the first site
    // whichever tab goes.
    m_siteTab->setCurrentIndex(0);
    m_siteTab->removeTab(index);

    // The site is gone: nothing it still reports may reach the alarm list.
    if (m_alarms)
        slot->site->disconnect(m_alarms);
    // The site is stopped, and the panel is cut off from this window, hidden and unparented. Both
    // then go to m_retired instead of being deleted here.
    slot->site->stop();
    slot->panel->disconnect(this);
    slot->panel->hide();
    slot->panel->setParent(nullptr);
    m_retired.retire(std::unique_ptr<QObject>(slot->panel));
    m_retired.retire(std::move(slot->site));
}

void frmKorvo::resetSites()
{
    // Sites are removed from the highest index down, so each removal is of the last site and needs
    // no workspace save. Site 0 is then disconnected and reset to defaults.
    for (int i = siteCount() - 1; i >= 1; --i)
        removeSite(i, false);
    ErrorTrap::guard(m_program, [&] { site(0).Disconnect(); });
    addSite(true);
    QCoreApplication::processEvents();
}

void frmKorvo::showMultiView()
{
    if (!m_multiView) {
        // Built on the first request with a lookup of status images by key; later requests only
        // show and raise it.
        m_multiView = new frmMultiView(m_program, *this, [this](const QString &key) {
            return m_main.statusImages().image(key);
        }, &m_main);
        m_multiView->setWindowFlag(Qt::Window);
    }
    m_multiView->show();
    m_multiView->raise();
    m_multiView->activateWindow();
}

void frmKorvo::closeMeterWindows()
{
    for (int i = 0; i < siteCount(); ++i)
        panel(i).DestroyAllDLGs();
}

void frmKorvo::deleteSelectedSite()
{
    // The last remaining site cannot be deleted.
    if (siteCount() < 2)
        return;
    const int index = selectedSite();
    const QString label = m_program.siteData(index).seeprom.SiteLabel;
    if (m_program.dialogs().question(QStringLiteral("Remove ") + label + QStringLiteral("?"),
                                     QStringLiteral("Removing site...")))
        removeSite(index, true);
}

void frmKorvo::showAlarms()
{
    const int index = selectedSite();
    // Alarms need a known firmware version, which the message says comes from connecting.
    if (!site(index).IsFWVerValid()) {
        m_program.dialogs().message(QStringLiteral("Undetermined unit hardware/firmware version.  Please connect first."),
                                    m_program.siteData(index).seeprom.SiteLabel, Dialogs::Icon::Exclamation);
        return;
    }
    if (m_alarmWindows)
        m_alarmWindows->showViewer();
}

void frmKorvo::workOffline()
{
    // The entry's own check mark may already have flipped on the click; the state is kept here.
    m_offlineChecked = !m_offlineChecked;
    m_menus->entry(SiteCommand::WorkOffline)->setChecked(m_offlineChecked);
    site(selectedSite()).SetOfflineMode(m_offlineChecked);
}

void frmKorvo::tabClicked(int index)
{
    // Ignored while a site is being added or removed, and for an index with no site, such as the
    // -1 that currentChanged gives when the last tab goes.
    if (m_siteChanging || index < 0 || index >= siteCount())
        return;
    ErrorTrap::guard(m_program, [&] {
        // A site that is fully connected or disconnected has that status set again; any other
        // connection state is left as it is.
        Site &s = site(index);
        if (s.connectionState() == ConnectionState::Connected)
            s.ChangeStatus(Site::Connected);
        else if (s.connectionState() == ConnectionState::Disconnected)
            s.ChangeStatus(Site::Disconnected);
    });
    ErrorTrap::guard(m_program, [&] {
        // Drawing is enabled for the selected site and disabled for every other site.
        for (int i = 0; i < siteCount(); ++i)
            site(i).setDrawEnableAll(i == index);
    });
    followLinkKind();
    layOut();
}

void frmKorvo::followLinkKind()
{
    // Only a change of link matters: the rights are not re-applied on every status refresh.
    const bool web = connectedThroughWebServer(selectedSite());
    if (web == m_webLinkShown)
        return;
    // Example: the selected site connects through its web server, so web becomes true and differs
    // from the last value, and the rights are applied again with fewer functions.
    m_webLinkShown = web;
    SetUserRestrictions(true);
}

void frmKorvo::SelectSiteAndGroup(const QString &tag)
{
    // The tag is "site:group", so "2:5" selects site 2 and channel group 5. A missing or
    // non-numeric part reads as 0.
    const QStringList parts = tag.split(QLatin1Char(':'));
    const int siteIndex = parts.value(0).trimmed().toInt();
    const int group = parts.value(1).trimmed().toInt();
    // Both windows are shown even when the index is out of range.
    m_main.show();
    show();
    if (siteIndex < 0 || siteIndex >= siteCount())
        return;
    m_siteTab->setCurrentIndex(siteIndex);
    // Called directly as well, because setting the index emits nothing when that tab is already
    // current.
    tabClicked(siteIndex);
    panel(siteIndex).SelectChannelsTab(group);
    if (isVisible())
        activateWindow();
}

void frmKorvo::UpdateUser()
{
    const int level = m_session.currentLevel();
    applyUserToSites(level, m_program.currentUser);
}

void frmKorvo::applyUserToSites(int level, const QString &userName)
{
    for (int i = 0; i < siteCount(); ++i) {
        site(i).setAccessLevel(level);
        panel(i).UpdateUserLabel(AccessLevels::panelName(level));
    }
    m_main.setUserName(userName);
    SetUserRestrictions(true);
}

void frmKorvo::SetUserRestrictions(bool directLink)
{
    if (m_siteChanging)
        return;
    const int level = m_session.currentLevel();
    // A site reached through the unit's web server offers fewer functions.
    const bool direct = directLink && !connectedThroughWebServer(selectedSite());
    // direct is false when the caller passes false, and also when the selected site is connected
    // through its web server.
    const SitesWindowRights::State state = SitesWindowRights::forUser(level, direct);
    for (auto it = state.entryShown.cbegin(); it != state.entryShown.cend(); ++it)
        m_menus->entry(it.key())->setVisible(it.value());
    for (auto it = state.separatorShown.cbegin(); it != state.separatorShown.cend(); ++it)
        m_menus->separatorAbove(it.key())->setVisible(it.value());
    for (auto it = state.buttonEnabled.cbegin(); it != state.buttonEnabled.cend(); ++it) {
        if (QAction *button = m_main.toolBar()->button(it.key()))
            button->setEnabled(it.value());
    }
    // Relay rights are set per site: administrators get all, a controller gets what
    // effectiveRestriction finds in that site's record for the current user, and every other level
    // gets none.
    for (int i = 0; i < siteCount(); ++i) {
        QString rights = relayRights(QLatin1Char('0'));
        if (AccessLevels::isAdministrator(level))
            rights = relayRights(QLatin1Char('1'));
        else if (level == AccessLevels::Controller)
            rights = UserRestrictions::effectiveRestriction(level, m_program.currentUser, m_program.siteData(i).record);
        panel(i).relayOperation().SetSWRelayRestriction(rights);
    }
}

bool frmKorvo::connectedThroughWebServer(int index) const
{
    // True only for a valid index whose site is connected now by way of the web server.
    return index < siteCount() && site(index).connectionType() == Site::ConnWebServer && site(index).IsConnected();
}

void frmKorvo::disconnectAllSites()
{
    // Remembers which sites were connected, so that reconnectSites later connects only those.
    m_disconnectedForLogin.clear();
    for (int i = 0; i < siteCount(); ++i) {
        if (site(i).IsConnected())
            m_disconnectedForLogin << &site(i);
        ErrorTrap::guard(m_program, [&] { site(i).Disconnect(); });
    }
}

void frmKorvo::reconnectSites()
{
    // The list is taken out first, so a second call has nothing to reconnect. The QPointer skips
    // sites deleted in the meantime, and sites already connected again are left alone.
    const QList<QPointer<Site>> sites = std::exchange(m_disconnectedForLogin, {});
    for (const QPointer<Site> &s : sites) {
        if (s && !s->IsConnected())
            ErrorTrap::guard(m_program, [&] { s->Connect(); });
    }
}

void frmKorvo::runLoginWindow()
{
    frmLogin login(m_session, &m_main);
    login.exec();
}

void frmKorvo::showTabPicture(int index)
{
    if (index < 0 || index >= m_siteTab->count())
        return;
    // An index with no site, or a site with no picture, shows the "black" image.
    const QString picture = index < siteCount() ? site(index).tabPicture() : QString();
    m_siteTab->setTabIcon(index, QIcon(m_main.statusImages().image(picture.isEmpty() ? QStringLiteral("black") : picture)));
}


void frmKorvo::requestClose()
{
    // A site file still being saved gets up to six one-second waits. The close is requested
    // afterwards even if the save is still running.
    if (m_workspace && m_workspace->siteFileInProgress()) {
        m_program.PrintMsg(QStringLiteral("Main"), QStringLiteral("Save in progress. Please wait ..."));
        for (int i = 0; i < 6 && m_workspace->siteFileInProgress(); ++i) {
            m_program.PrintMsg(QStringLiteral("Main"),
                               QStringLiteral("Save in progress. Please wait [") + QString::number(i) + QStringLiteral("]..."),
                               true);
            modWait::Wait(1000);
        }
    }
    emit closeRequested();
}

void frmKorvo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void frmKorvo::layOut()
{
    // Nothing is placed while the window is minimized or before the first site exists.
    if (isMinimized() || m_sites.empty())
        return;
    // Margins in twips, as whole pixels.
    const int stripWidth = qMax(0, width() - Twips::toWholePixels(60));
    const int stripHeight = qMax(0, height() - Twips::toWholePixels(120));
    const int tabHeight = m_siteTab->sizeHint().height();
    m_siteTab->setGeometry(0, 0, stripWidth, tabHeight);
    const int selected = selectedSite();
    for (int i = 0; i < siteCount(); ++i) {
        SitePanel &p = panel(i);
        // Every panel but the selected one is hidden. The selected one fills the area under the
        // strip and is 65 twips narrower than the strip.
        if (i != selected) {
            p.hide();
            continue;
        }
        p.setGeometry(0, tabHeight, qMax(0, stripWidth - Twips::toWholePixels(65)), qMax(0, stripHeight - tabHeight));
        p.show();
        p.raise();
    }
}
