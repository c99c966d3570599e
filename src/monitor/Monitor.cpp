/*
 * Runs the program without a window in two phases. start() loads the users file, checks the login,
 * builds the sites and loads the workspace; any refusal returns before startServices().
 * startServices() then creates the services, writes the audit trail, wires the alarm list, scripts
 * and status file, and begins the connection retries. stop() hands over to the shutdown sequence,
 * which calls finishStop() once the sites have ended their exchanges. finishStop() disconnects the
 * sites, writes the last status and emits finished.
 */
#include "Monitor.h"

#include "AccessLevels.h"
#include "AlarmCenter.h"
#include "LoginCheck.h"
#include "MonitorLog.h"
#include "MonitorSites.h"
#include "MonitorStatus.h"
#include "MonitorWorkspace.h"
#include "Program.h"
#include "RelayOperation.h"
#include "ScriptRunner.h"
#include "Site.h"
#include "SiteFile.h"
#include "SiteServices.h"
#include "UserRestrictions.h"
#include "UsersFile.h"

namespace {

const QString Source = QStringLiteral("Monitor");

} // namespace

// The shutdown sequence gets finishStop() as its completion callback, so finishStop() runs only
// when that sequence, started by stop(), reaches its end.
Monitor::Monitor(Program &program, MonitorLog &log, LogPrinter *printer, QObject *parent)
    : QObject(parent), m_program(program), m_log(log), m_printer(printer), m_shutdown(program, [this] { finishStop(); })
{
}

Monitor::~Monitor()
{
    // The scripts and the alarm list reach the sites: they go first.
    if (m_scripts)
        m_scripts->stop();
    // The resets run the scripts first, then the status, then the services; plain member
    // destruction would take the status before the scripts. The sites and workspace outlive all
    // three.
    m_scripts.reset();
    m_status.reset();
    m_services.reset();
}

QString Monitor::statusPath() const
{
    // The path is formed by plain concatenation, so it lies inside the data folder only when
    // dataDirectory() ends with a separator.
    return m_program.dataDirectory() + QStringLiteral("monitor.status");
}

QString Monitor::logIn(const Start &start)
{
    const QString path = UsersFile::defaultPath(m_program.dataDirectory());
    // Any load status other than Ok refuses the login and passes on the loader's own problem text.
    UsersFile::Contents contents = UsersFile::loadUserData(path);
    if (contents.status != UsersFile::Status::Ok)
        return QStringLiteral("cannot load the users file ") + path + QStringLiteral(": ") + contents.problem;
    // Kept for later: start() reads the level and security key from it, and startServices() reads
    // the level again.
    m_users = contents.users;
    const LoginCheck::Result login = LoginCheck::check(m_users, start.user, start.password);
    if (login != LoginCheck::Result::Accepted)
        return start.user + QStringLiteral(" cannot log in: ") + LoginCheck::message(login);
    const int position = m_users.userExists(start.user);
    // currentUser takes the name as the users file stores it, at the position userExists() finds,
    // rather than the text that was typed.
    m_program.currentUser = m_users.userName(position);
    return {};
}

QString Monitor::start(const Start &start)
{
    // If this returns early, m_sites stays null, so a later stop() only emits finished.
    if (const QString refused = logIn(start); !refused.isEmpty())
        return refused;
    const int level = m_users.userAl(m_program.currentUser);
    m_retryMs = start.retryMs;
    m_sites = std::make_unique<MonitorSites>(m_program, level);
    m_workspace = std::make_unique<MonitorWorkspace>(m_program, *m_sites, m_log, m_users.securityKey);
    // A workspace named in Start wins over the options' one; when both are empty the start is
    // refused.
    const QString workspace = start.workspace.isEmpty() ? m_workspace->optionsWorkspace() : start.workspace;
    if (workspace.isEmpty())
        return QStringLiteral("no workspace: name one with --workspace");
    if (const QString refused = m_workspace->load(workspace); !refused.isEmpty())
        return refused;

    m_program.PrintMsg(Source, QStringLiteral("%1 logged in (%2); workspace %3")
                                   .arg(m_program.currentUser, AccessLevels::panelName(level), workspace));
    for (int i = 0; i < m_sites->count(); ++i) {
        // The user's relay rights bind scripts as they bind the panel's buttons.
        m_sites->relays(i).SetSWRelayRestriction(
            UserRestrictions::effectiveRestriction(level, m_program.currentUser, m_program.siteData(i).record));
        m_sites->relays(i).SetHWRelayRestriction();
        // These sites are also left out of the connection rounds by the setWatched() filter in
        // startServices().
        if (!m_workspace->hasSiteFile(i))
            m_program.PrintMsg(Source, QStringLiteral("Site %1 has no site file and stays idle").arg(i + 1));
    }
    startServices();
    return {};
}

void Monitor::startServices()
{
    // The services are made only after every refusal point in start() has passed.
    m_services = std::make_unique<SiteServices>(m_program, m_printer);
    // The trail is written from here on: a refused start leaves the program folder as it was.
    AuditEntry login;
    login.level = m_users.userAl(m_program.currentUser);
    login.action = QStringLiteral("Login");
    login.parameters = QStringLiteral("korvo-monitor");
    login.result = QStringLiteral("accepted");
    m_program.audit(login);
    // Only sites with a site file get a load entry, and every entry reports the Loaded result
    // text.
    for (int i = 0; i < m_sites->count(); ++i)
        if (m_workspace->hasSiteFile(i))
            m_sites->site(i).audit(QStringLiteral("Site file load"), m_program.siteData(i).record.SiteFile,
                                   SiteFile::loadResultText(SiteFile::LoadResult::Loaded));
    AlarmCenter &alarms = m_services->alarms();
    alarms.setSites(m_sites.get());
    m_sites->setMailer(&m_services->mailer());
    for (int i = 0; i < m_sites->count(); ++i) {
        Site &site = m_sites->site(i);
        m_services->attach(site);
        // The desktop program would open its port settings here; the journal says it once.
        connect(&site, &Site::configurePortRequested, this, [this, &site] {
            // std::exchange sets the flag and returns its old value. The first request for a site
            // index finds no entry, so operator[] inserts false and the line is printed; every
            // later request returns true and stays silent.
            if (!std::exchange(m_portReported[site.SiteIndex()], true))
                m_program.PrintMsg(site.siteLabel(), QStringLiteral("No serial port is set for this site; set one in "
                                                                    "KorvoController. The monitor keeps trying."));
        });
        // Nobody acknowledges a lost line here: its entry goes once the line is back.
        connect(&site, &Site::statusChanged, this, [&alarms, &site] {
            // Only the transition to Connected clears the site's disconnect alarm; other status
            // changes leave it standing.
            if (site.connectionState() == ConnectionState::Connected)
                alarms.acknowledgeDisconnect(site.id());
        });
    }

    m_prompts = std::make_unique<DialogScriptPrompts>(m_program.dialogs());
    m_scripts = std::make_unique<ScriptRunner>(m_program, *m_sites);
    // The prompts exist before the runner gets them, and the script list is filled before
    // CheckScriptStart() looks at it.
    m_scripts->setPrompts(m_prompts.get());
    m_scripts->list().fromWorkspace(m_workspace->scripts());
    m_scripts->CheckScriptStart();

    m_status = std::make_unique<MonitorStatus>(m_program.clock(), *m_sites, alarms, statusPath());
    connect(m_status.get(), &MonitorStatus::writeFailed, this,
            [this](const QString &problem) { m_program.PrintMsg(Source, problem); });
    m_status->start();

    // A callback rather than a list, so the sequence asks for the sites as they are when the
    // shutdown starts.
    m_shutdown.setParticipantSource([this] { return m_sites->participants(); });
    // The filter is set before keepConnected(), whose first round is queued, so that round already
    // skips idle sites.
    m_sites->setWatched([this](int site) { return m_workspace->hasSiteFile(site); });
    m_sites->keepConnected(m_retryMs);
}

void Monitor::stop()
{
    // Covers a stop before a successful start, or after a refused one: there is nothing to shut
    // down.
    if (!m_sites) {
        emit finished();
        return;
    }
    m_program.PrintMsg(Source, QStringLiteral("Stopping..."));
    m_shutdown.start();
}

void Monitor::finishStop()
{
    if (m_scripts)
        m_scripts->stop();
    // Before the program counts as shutting down, so that each site still shows its line closed
    // (the last status tells the truth) and a modem hangs up.
    m_sites->disconnectAll();
    m_program.shuttingDown = true;
    // The last status is written after the sites are disconnected, so it records the lines closed.
    m_status->finish();
    m_program.PrintMsg(Source, QStringLiteral("Stopped"));
    emit finished();
}
