#pragma once

#include "AlarmCenter.h"
#include "LoginPrompt.h"
#include "RetiredObjects.h"
#include "SessionHost.h"
#include "ShutdownParticipant.h"
#include "SiteCommand.h"
#include "SiteDirectory.h"
#include "frmEvents.h"
#include "frmFWUpdater.h"
#include "frmX10.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class AlarmWindows;
class HistoryRecorder;
class frmTrend;
class frmAuditTrail;
class AuditStore;
class Program;
class SoftwareLogs;
class QTabBar;
class Site;
class ScriptWindows;
class VirtualMeterWindows;
class VoiceWindows;
class SitePanel;
class SitesMenus;
class SitesWorkspace;
class UserSession;
class ConfigTransferBridge;
class frmAccessCodes;
class frmEmailList;
class frmPhoneList;
class SMTPMailer;
class frmConfiguration;

class frmMeterCal;
class frmMain;
class frmMultiView;

// The sites window: one tab per site, each holding the site's panel, and the menus whose
// commands the main toolbar runs too. It adds and removes sites, applies the logged-in user's
// rights to menus, toolbar and relays, and asks for the shutdown.
class frmKorvo : public QWidget, public SiteDirectory, public SessionHost, public LoginPrompt, public AlarmSites
{
    Q_OBJECT
public:
    frmKorvo(Program &program, UserSession &session, frmMain &main, QWidget *parent = nullptr);
    ~frmKorvo() override;

    // The workspace and site-file commands; until it is set they do nothing.
    void setWorkspace(SitesWorkspace *workspace) { m_workspace = workspace; }
    // The program's alarm list follows every site from now on; "Alarms" opens the viewer.
    void setAlarms(AlarmCenter *center, AlarmWindows *windows);
    // Every site keeps its software log from now on.
    void setSoftwareLogs(SoftwareLogs *logs);
    // Every poll of every site goes into the readings history.
    void setHistory(HistoryRecorder *recorder);
    // "Audit Trail" shows this trail; until it is set the command does nothing.
    void setAuditTrail(AuditStore *trail) { m_auditTrail = trail; }
    // The one audit window, opened (or brought to the front) with fresh records.
    frmAuditTrail *openAuditTrail();

    // setDefault: re-initialise the last tab (the only one at start) instead of adding one.
    bool addSite(bool setDefault);
    void removeSite(int siteIndex, bool isDelete);
    void resetSites();
    void UpdateUser();
    void SetUserRestrictions(bool directLink);
    void runCommand(SiteCommand command);
    void layOut();
    // "E&xit": waits for a running site-file save (at most six seconds), then asks for the shutdown.
    void requestClose();

    int selectedSite() const;
    void selectSite(int index);
    bool siteChanging() const { return m_siteChanging; }
    const SitesMenus &menus() const { return *m_menus; }
    // The multi-meter view: null while it was never opened.
    frmMultiView *multiView() const { return m_multiView; }
    void showMultiView();
    // A trend window of the site's channel reading.
    frmTrend *openTrend(int siteIndex, int channel);
    // The configuration editor, created on first use and kept hidden between uses.
    frmConfiguration &configurationWindow();
    // Opens the editor for a site at a page: mainTab 0 the site pages, 1 the channel pages.
    void openConfiguration(int siteIndex, int mainTab, int subTab, int channel);
    // A site asked to connect without a port: the editor opens at its port list, and the site
    // connects once the choice is saved.
    void choosePort(int siteIndex);
    // The configuration dialog's "Access Codes..." and "Calibrate...".
    void openAccessCodes(int siteIndex);
    void openCalibration(int siteIndex, int channel);
    // The master lists of a site, one window each for the whole program.
    void openMasterPhoneList(int siteIndex);
    void openMasterEmailList(int siteIndex);
    // Null while not open.
    frmPhoneList *phoneListWindow() const;
    frmEmailList *emailListWindow() const;
    // The mailer of the test messages (the master e-mail list, "Send Test Email"); null: none is sent.
    void setMailer(SMTPMailer *mailer);
    // "Advanced Site Control (Scripting)" shows the script list and "Virtual Meters" the
    // selected site's definitions; until set they do nothing.
    void setScripts(ScriptWindows *scripts, VirtualMeterWindows *virtualMeters)
    {
        m_scripts = scripts;
        m_virtualMeters = virtualMeters;
    }
    // "Event Scheduler" for a site; the window open for another site is closed first unless a
    // transfer of it runs, which it then shows instead.
    void openEventScheduler(int siteIndex);
    // "X10 Controller" for a site; one such window at a time.
    void openX10(int siteIndex);
    // The firmware updater, which frees the given site's line while it works; one at a time.
    void openFirmwareUpdater(int siteIndex);
    frmFWUpdater *firmwareUpdater() const { return m_firmware; }
    frmEvents *eventScheduler() const { return m_events; }
    frmX10 *x10Window() const { return m_x10; }
    VoiceWindows &voiceWindows() const { return *m_voice; }
    // Closes every site's meter windows (the end of the program).
    void closeMeterWindows();
    QTabBar &siteTabs() const { return *m_siteTab; }
    std::vector<ShutdownParticipant *> shutdownParticipants() const;

    // SiteDirectory
    int siteCount() const override { return int(m_sites.size()); }
    Site &site(int index) const override;
    SitePanel &panel(int index) const override;
    void SelectSiteAndGroup(const QString &tag) override;

    // SessionHost
    void disconnectAllSites() override;
    void reconnectSites() override;
    void applyUserToSites(int level, const QString &userName) override;
    void runLoginWindow() override;
    void closeConfigurationWindow() override;

    // LoginPrompt
    int logIn() override;

    // AlarmSites
    Site *alarmSite(SiteId id) const override;
    Site *currentSite() const override;
    void focusMeterWindow(Site &site, int channel) override;
    void logReadings(Site &site) override;

    // Sites removed but not yet freed, because a wait may still be on the stack.
    const RetiredObjects &retiredSites() const { return m_retired; }

signals:
    // The close request has waited for saves: start the shutdown.
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void connectOnceSaved(int siteIndex);
    template <typename Window>
    void retireToolWindow(QPointer<Window> &window);
    void closeToolWindowsOf(const Site &leaving);
    void masterListStored(int siteIndex);
    struct SiteSlot;
    void createSite(int index);
    // Stops a removed site and hands it and its panel over to be freed once no wait is left.
    void retireSite(int index);
    void wireSite(int index);
    void tabClicked(int index);
    void setAddRemoveEnabled(bool enabled);
    // True, with a word in the message log, while a site file is saved or loaded.
    bool siteFileBusy() const;
    void showTabPicture(int index);
    void deleteSelectedSite();
    void showAlarms();
    void workOffline();
    // Re-applies the rights when the selected site's link changes between direct and web server.
    void followLinkKind();
    bool connectedThroughWebServer(int index) const;
    void buildCommands();

    Program &m_program;
    UserSession &m_session;
    frmMain &m_main;
    SitesWorkspace *m_workspace = nullptr;
    AlarmCenter *m_alarms = nullptr;
    HistoryRecorder *m_history = nullptr;
    AuditStore *m_auditTrail = nullptr;
    QPointer<frmAuditTrail> m_auditWindow;
    AlarmWindows *m_alarmWindows = nullptr;
    SoftwareLogs *m_softwareLogs = nullptr;
    QTabBar *m_siteTab;
    SitesMenus *m_menus;
    std::vector<std::unique_ptr<SiteSlot>> m_sites;
    RetiredObjects m_retired;
    QList<QPointer<Site>> m_disconnectedForLogin;
    QMap<SiteCommand, std::function<void()>> m_commands;
    frmMultiView *m_multiView = nullptr;
    frmConfiguration *m_configuration = nullptr;
    // The site that connects when the editor next saves it; -1 for none.
    int m_connectOnSave = -1;
    ConfigTransferBridge *m_configurationBridge = nullptr;
    QPointer<frmAccessCodes> m_accessCodes;
    QPointer<frmMeterCal> m_calibration;
    QPointer<frmPhoneList> m_phoneList;
    QPointer<frmEmailList> m_emailList;
    SMTPMailer *m_mailer = nullptr;
    ScriptWindows *m_scripts = nullptr;
    VirtualMeterWindows *m_virtualMeters = nullptr;
    QPointer<frmEvents> m_events;
    QPointer<frmX10> m_x10;
    std::unique_ptr<VoiceWindows> m_voice;
    QPointer<frmFWUpdater> m_firmware;
    bool m_siteChanging = false;
    bool m_offlineChecked = false;
    bool m_webLinkShown = false;
};
