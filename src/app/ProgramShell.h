#pragma once

#include "ShutdownHooks.h"
#include "ShutdownSequence.h"
#include "StartupWindows.h"
#include "vqUserColl.h"

#include <QObject>
#include <functional>
#include <memory>

class AlarmCenter;
class AlarmWindows;
class Dialogs;
class HistoryStore;
class QtLogPrinter;
class QtSoundPlayer;
class SMTPMailer;
class ScriptWindows;
class VirtualMeterWindows;
class Program;
class QWidget;
class SiteServices;
class SitesWorkspace;
class UserSession;
class frmDebug;
class frmKorvo;
class frmMain;

// The running program from start to end: the users and login, the main window with the sites
// window and the workspace, the debug window when debugging, and the shutdown that the main
// window's close button starts.
class ProgramShell : public QObject
{
    Q_OBJECT
public:
    // Start-up's user windows (wizard, login, user window) for the session; the program shows
    // the real ones modally, a test answers them.
    using StartupWindowsFactory = std::function<std::unique_ptr<StartupWindows>(UserSession &)>;

    ProgramShell(Program &program, Dialogs &dialogs, StartupWindowsFactory startupWindows = {},
                 QObject *parent = nullptr);
    ~ProgramShell() override;

    // Runs the start: false when nobody logged in (finished has then been emitted).
    bool start();

    frmMain *mainWindow() const { return m_main.get(); }
    frmDebug *debugWindow() const { return m_debug.get(); }
    frmKorvo *sitesWindow() const { return m_sites; }
    SitesWorkspace *workspace() const { return m_workspace.get(); }
    // The program's one mailer ("EmailClient") and its alarm list.
    SMTPMailer &mailer() const;
    AlarmCenter &alarms() const;
    AlarmWindows *alarmWindows() const { return m_alarmWindows.get(); }
    ScriptWindows *scripts() const { return m_scripts.get(); }
    VirtualMeterWindows *virtualMeters() const { return m_virtualMeters.get(); }
    UserSession &session() const { return *m_session; }
    ShutdownSequence &shutdown() { return m_shutdown; }
    HistoryStore &history() const;
    // The save and unload steps of the end; each part of the program fills its own.
    ShutdownHooks &shutdownHooks() { return m_hooks; }

    // Ends the event loop once finished: everything is saved, so no window is asked again.
    static void endApplication();

signals:
    // Everything is saved and unloaded: the process may end.
    void finished();

private:
    void loadUsers();
    void loadSitesWindow();
    void startWizardConnection(const WizardOutcome &wizard);
    void fillShutdownHooks();
    void processShutDown();

    Program &m_program;
    Dialogs &m_dialogs;
    StartupWindowsFactory m_startupWindows;
    vqUserColl m_users;
    std::unique_ptr<UserSession> m_session;
    std::unique_ptr<frmDebug> m_debug;
    std::unique_ptr<frmMain> m_main;
    frmKorvo *m_sites = nullptr;
    std::unique_ptr<SitesWorkspace> m_workspace;
    std::unique_ptr<QtSoundPlayer> m_sounds;
    std::unique_ptr<QtLogPrinter> m_printer;
    std::unique_ptr<SiteServices> m_services;
    std::unique_ptr<AlarmWindows> m_alarmWindows;
    std::unique_ptr<ScriptWindows> m_scripts;
    std::unique_ptr<VirtualMeterWindows> m_virtualMeters;
    ShutdownHooks m_hooks;
    ShutdownSequence m_shutdown;
};
