/*
 * Builds and runs the program's windows and services and wires them together. The constructor
 * creates the user session, sound player, log printer and site services; start() loads users,
 * shows the debug and main windows, runs the start-up user windows and, only if they let the
 * program proceed, builds the sites window with its workspace, alarm, script and virtual-meter
 * windows. Close requests from the main and sites windows start the shutdown sequence, whose end
 * runs the filled shutdown hooks and emits finished. The destructor cuts the cross-references
 * between these parts before releasing them.
 */
#include "ProgramShell.h"

#include "AlarmCenter.h"
#include "AlarmWindows.h"
#include "AuditStore.h"
#include "QtLogPrinter.h"
#include "QtSoundPlayer.h"
#include "ScriptWindows.h"
#include "SiteServices.h"

#include "Dialogs.h"
#include "ImageList.h"
#include "ModalUserWindows.h"
#include "PortList.h"
#include "Program.h"
#include "ProgramOptions.h"
#include "Site.h"
#include "SitePanel.h"
#include "SitesMenus.h"
#include "SitesWorkspace.h"
#include "StartupUsers.h"
#include "UserSession.h"
#include "UsersFile.h"
#include "VirtualMeterWindows.h"
#include "frmDebug.h"
#include "frmKorvo.h"
#include "frmMain.h"
#include "frmSplash.h"
#include "modMain.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>

ProgramShell::ProgramShell(Program &program, Dialogs &dialogs, StartupWindowsFactory startupWindows, QObject *parent)
    : QObject(parent), m_program(program), m_dialogs(dialogs), m_startupWindows(std::move(startupWindows)),
      m_shutdown(program, [this] { processShutDown(); })
{
    // Without a supplied factory the real modal windows are used; the wizard's port list and
    // choice are asked of a fresh PortList each time.
    if (!m_startupWindows) {
        m_startupWindows = [this](UserSession &session) -> std::unique_ptr<StartupWindows> {
            return std::make_unique<ModalUserWindows>(
                session,
                frmWizard::Ports{[this] { return PortList(m_program).labels(); },
                                 [this](const QString &label) { return PortList(m_program).choose(label); }});
        };
    }
    // The session is given m_users, which loadUsers fills later in start().
    m_session = std::make_unique<UserSession>(program, m_users);
    m_sounds = std::make_unique<QtSoundPlayer>();
    m_printer = std::make_unique<QtLogPrinter>();
    m_services = std::make_unique<SiteServices>(program, m_printer.get());
    // Alarms reach the sound player through this pointer, so m_sounds must outlive the services.
    m_services->alarms().setSoundPlayer(m_sounds.get());
    fillShutdownHooks();
}

ProgramShell::~ProgramShell()
{
    // The alarm windows show sites of the sites window; the workspace refers to both windows.
    if (m_sites)
        m_sites->setAlarms(nullptr, nullptr);
    // Destroyed only after the sites window has stopped pointing at it.
    m_alarmWindows.reset();
    // Scripts reach the sites and the workspace reaches the scripts.
    if (m_workspace)
        m_workspace->setScripts(nullptr);
    if (m_workspace)
        m_workspace->setVirtualMeters(nullptr);
    if (m_sites)
        m_sites->setScripts(nullptr, nullptr);
    // Scripts and virtual meters go only once the workspace and sites window no longer refer to
    // them; the workspace goes after them, and the main window last, since the sites window lives
    // in its MDI area.
    m_virtualMeters.reset();
    m_scripts.reset();
    m_workspace.reset();
    m_main.reset();
}

SMTPMailer &ProgramShell::mailer() const
{
    return m_services->mailer();
}

AlarmCenter &ProgramShell::alarms() const
{
    return m_services->alarms();
}

HistoryStore &ProgramShell::history() const
{
    return m_services->history();
}

bool ProgramShell::start()
{
    if (m_program.debugMode) {
        m_debug = std::make_unique<frmDebug>(m_program.debugTrace(), m_dialogs);
        m_debug->show();
    }
    loadUsers();
    m_main = std::make_unique<frmMain>(m_program);
    // The close button does not close at once: it starts the timed shutdown, which may take
    // several ticks.
    connect(m_main.get(), &frmMain::closeRequested, &m_shutdown, &ShutdownSequence::start);

    const std::unique_ptr<StartupWindows> windows = m_startupWindows(*m_session);
    const StartupUsers::Outcome users = StartupUsers::run(*m_session, *windows);
    // Nobody logged in: the windows already made are unloaded and finished is emitted before
    // returning, so the caller can end at once.
    if (!users.proceed) {
        m_main->unload();
        if (m_debug)
            m_debug->unload();
        emit finished();
        return false;
    }
    m_program.DisplayFontName =
        ProgramOptions::lcdFontChosen(m_session->optionsFile()) ? QStringLiteral("LCD") : QStringLiteral("Arial");

    frmSplash splash;
    splash.show();
    QCoreApplication::processEvents();
    // The loading flag covers only building the sites window; the workspace load below runs with
    // it cleared.
    m_program.loading = true;
    m_program.PrintMsg(QStringLiteral("Main"), QStringLiteral("Loading KorvoController software..."));
    m_program.PrintMsg(QStringLiteral("Main"), QStringLiteral("Loading workspace..."));
    loadSitesWindow();
    m_program.loading = false;
    m_workspace->loadAtStart();
    m_main->show();
    QCoreApplication::processEvents();

    // A non-empty created user means the wizard ran, so site 0 is given its answers and told to
    // connect.
    if (!users.wizard.createdUser.isEmpty())
        startWizardConnection(users.wizard);
    splash.close();
    m_sites->layOut();
    m_program.PrintMsg(QStringLiteral("Main"), QStringLiteral("Finished loading"));
    return true;
}

void ProgramShell::loadUsers()
{
    const UsersFile::Contents contents = UsersFile::loadUserData(m_session->usersFile());
    if (contents.status != UsersFile::Status::Ok) {
        // The file stays as it is: saving copies a file that could not be read aside first.
        m_dialogs.message(contents.problem, QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
        return;
    }
    m_users = contents.users;
}

void ProgramShell::loadSitesWindow()
{
    // Created with new: addSubWindow hands it to the MDI area, and m_shutdown and the other parts
    // hold it only as a raw pointer.
    auto *sites = new frmKorvo(m_program, *m_session, *m_main);
    QMdiSubWindow *child = m_main->mdiArea()->addSubWindow(sites, Qt::FramelessWindowHint);
    child->showMaximized();
    m_sites = sites;
    // The sites window's menus are the main window's menu bar, as a document window's menus are.
    for (QMenu *menu : m_sites->menus().menus())
        m_main->menuBar()->addMenu(menu);
    // From here the order follows the dependencies: the workspace needs the sites and main
    // windows, scripts need the mailer, and virtual meters need the scripts.
    m_workspace = std::make_unique<SitesWorkspace>(m_program, *m_session, *m_sites, *m_main);
    m_sites->setWorkspace(m_workspace.get());
    m_alarmWindows = std::make_unique<AlarmWindows>(m_program, alarms(), *m_sites,
                                                    [this] { return int(m_session->currentLevel()); });
    m_alarmWindows->setMainWindow(m_main.get());
    m_sites->setAlarms(&alarms(), m_alarmWindows.get());
    m_sites->setSoftwareLogs(&m_services->softwareLogs());
    m_sites->setHistory(&m_services->historyRecorder());
    m_sites->setAuditTrail(&m_services->auditTrail());
    m_sites->setMailer(&mailer());
    // Copied into the lambda by value so the icon lookup keeps working after this function
    // returns.
    const ImageList lamps = ImageList::status();
    m_scripts = std::make_unique<ScriptWindows>(
        m_program, *m_sites, &mailer(), *m_main->scriptsList(),
        [lamps](const QString &key) { return QIcon(lamps.image(key)); }, [this] { return m_sites->selectedSite(); },
        m_main.get());
    m_virtualMeters = std::make_unique<VirtualMeterWindows>(
        m_program, *m_sites, *m_scripts, [this] { return int(m_session->currentLevel()); }, m_main.get());
    m_sites->setScripts(m_scripts.get(), m_virtualMeters.get());
    m_workspace->setScripts(&m_scripts->runner());
    m_workspace->setVirtualMeters(m_virtualMeters.get());
    connect(m_sites, &frmKorvo::closeRequested, &m_shutdown, &ShutdownSequence::start);
    // Asked on every shutdown tick, so sites removed or added meanwhile are seen.
    m_shutdown.setParticipantSource([this] { return m_sites->shutdownParticipants(); });
}

void ProgramShell::startWizardConnection(const WizardOutcome &wizard)
{
    m_program.PrintMsg(QStringLiteral("Main"), QStringLiteral("No data found, starting connection wizard..."));
    m_program.siteData(0).record.Ser.PortNum = quint8(wizard.portNumber);
    // The access code is stored as the Base64 of its Latin-1 bytes in the fourth serial password
    // slot.
    m_program.siteData(0).eeprom.SERIALPW[3] = QString::fromLatin1(wizard.accessCode.toLatin1().toBase64());
    m_sites->panel(0).UpdateKorvoGUI(255);
    m_sites->runCommand(SiteCommand::Connect);
}

void ProgramShell::fillShutdownHooks()
{
    // Each hook checks what it uses, because a hook may run before start() has built every part.
    m_hooks.saveWorkspace = [this] {
        if (m_workspace)
            m_workspace->saveCurrent();
    };
    m_hooks.saveUsers = [this] { m_session->saveUsers(); };
    m_hooks.removeSiteTabs = [this] {
        if (!m_sites)
            return;
        // Removes from the last tab down to index 1, letting events run between removals; tab 0 is
        // never removed.
        for (int i = m_sites->siteCount() - 1; i >= 1; --i) {
            m_sites->removeSite(i, false);
            QCoreApplication::processEvents();
        }
    };
    m_hooks.closeMeterWindows = [this] {
        if (m_sites)
            m_sites->closeMeterWindows();
    };
    m_hooks.unloadWindows = [this] {
        // Script execution is stopped before any window it might touch is unloaded.
        if (m_scripts)
            m_scripts->runner().stop();
        if (m_debug)
            m_debug->unload();
        if (m_main)
            m_main->unload();
    };
}

void ProgramShell::endApplication()
{
    // Not quit(): it asks every window to close first, and one that refuses (the alarm window
    // while alarms stand) would cancel it and keep the program alive after its shutdown.
    QCoreApplication::exit(0);
}

void ProgramShell::processShutDown()
{
    // Runs the saving and unloading through the hooks, then tells the caller the process may end.
    modMain::ProcessShutDown(m_program, m_hooks);
    emit finished();
}
