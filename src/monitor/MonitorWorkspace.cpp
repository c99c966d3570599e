/*
 * Serves as the `WorkspaceHost` that `WorkspaceFile` is built with: site calls go to
 * `MonitorSites` and `Program`, while window and dialog calls do nothing. `load` clears
 * `m_problem`, runs the workspace load while `MonitorLog` collects any boxes, and returns the
 * first refusal that the host methods or the load recorded. `m_loaded` notes, per site slot,
 * whether a site file was loaded, and `load` refuses a workspace where none was.
 */
#include "MonitorWorkspace.h"

#include "MonitorLog.h"
#include "MonitorSites.h"
#include "Program.h"
#include "Site.h"

#include <QFile>
#include <QFileInfo>

MonitorWorkspace::MonitorWorkspace(Program &program, MonitorSites &sites, MonitorLog &log, QString securityKey)
    : m_program(program), m_sites(sites), m_log(log), m_securityKey(std::move(securityKey)), m_options(program),
      m_file(program, m_options, *this), m_export(program), m_siteFile(program, m_export)
{
    // Read-only, so loading the options never writes them back.
    m_options.setReadOnly(true);
}

QString MonitorWorkspace::optionsWorkspace()
{
    // The options must be loaded before the current workspace file can be read from them.
    m_options.LoadWSO();
    return m_options.WSOCurKWSFile();
}

void MonitorWorkspace::refuse(const QString &problem)
{
    // Only the first problem is kept; later ones are dropped, so the reason reported is the
    // earliest.
    if (m_problem.isEmpty())
        m_problem = problem;
}

QString MonitorWorkspace::load(const QString &path)
{
    // Cleared so that each load reports only its own problems.
    m_problem.clear();
    QFile file(path);
    // `isFile` also rejects a folder; the file is opened only to test readability and is closed
    // again before the real load.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the workspace ") + path + QStringLiteral(": ")
               + (QFileInfo::exists(path) ? file.errorString() : QStringLiteral("no such file"));
    file.close();

    // Any box the load would show means something the monitor cannot run with.
    m_log.startCollecting();
    m_file.LoadWorkspace(QFileInfo(path).absoluteFilePath());
    const QStringList boxes = m_log.stopCollecting();
    if (!boxes.isEmpty())
        refuse(boxes.first());
    // Reached only with no earlier problem: it refuses when no slot recorded a loaded site file,
    // including when none was tried at all.
    if (m_problem.isEmpty() && std::none_of(m_loaded.cbegin(), m_loaded.cend(), [](bool loaded) { return loaded; }))
        refuse(QStringLiteral("the workspace ") + path + QStringLiteral(" names no site file"));
    return m_problem;
}

int MonitorWorkspace::siteCount() const
{
    return m_sites.count();
}

void MonitorWorkspace::addSite()
{
    m_sites.add();
}

void MonitorWorkspace::removeLastSite()
{
    // The last index is taken before `removeLast`, while the count still includes that site.
    m_loaded.remove(m_sites.count() - 1);
    m_sites.removeLast();
}

QString MonitorWorkspace::siteFilePath(int site) const
{
    return m_program.siteData(site).record.SiteFile;
}

void MonitorWorkspace::setSiteFilePath(int site, const QString &path)
{
    m_program.siteData(site).record.SiteFile = path;
    // An empty path is allowed, since it marks an empty slot.
    if (!path.isEmpty() && !QFileInfo(path).isFile())
        refuse(QStringLiteral("the site file ") + path + QStringLiteral(" does not exist"));
}

void MonitorWorkspace::loadSiteFile(int site, const QString &path)
{
    // Nobody is there to pick a file that went missing.
    if (path.isEmpty())
        return;
    const SiteFile::LoadResult result = m_siteFile.LoadSite(site, path, m_securityKey);
    // Set on every attempt, so a failed reload also clears an earlier true.
    m_loaded[site] = result == SiteFile::LoadResult::Loaded;
    if (result == SiteFile::LoadResult::Loaded)
        return;
    // A wrong security key gets its own message; every other failure shares one.
    refuse(result == SiteFile::LoadResult::WrongKey
               ? QStringLiteral("the site file ") + path + QStringLiteral(" is sealed with another security key")
               : QStringLiteral("the site file ") + path + QStringLiteral(" could not be loaded"));
}

int MonitorWorkspace::channelCount(int site) const
{
    // Eight channels for the unit plus eight for each expansion: `CurExpanNum` 0 gives 8 and 2
    // gives 24.
    return 8 * (m_sites.site(site).CurExpanNum() + 1);
}
