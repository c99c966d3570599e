/*
 * Carries out the sites window's workspace, site-file, import/export and options commands, and is
 * the host that WorkspaceFile and the options window call back into. The constructor builds the
 * options, the workspace file (given this object as host), the exporter and the site file (given
 * the exporter) in member order. Host calls reach the sites window and its panels by site index
 * and turn geometry between twips and pixels. Script rows are kept locally until a script runner
 * is set, then passed through to it.
 */
#include "SitesWorkspace.h"

#include "Autostart.h"
#include "Dialogs.h"
#include "FileDialogKind.h"
#include "MainToolBar.h"
#include "Program.h"
#include "ProgramOptions.h"
#include "ScriptRunner.h"
#include "Site.h"
#include "SitePanel.h"
#include "SitesMenus.h"
#include "Twips.h"
#include "UserSession.h"
#include "VirtualMeterWindows.h"
#include "frmKorvo.h"
#include "frmMain.h"
#include "frmMeter.h"
#include "frmMeterVM.h"
#include "frmMultiView.h"
#include "frmProgOptions.h"
#include "vqUserColl.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

Dialogs::FileRequest request(const FileDialogKind &kind)
{
    // Copies the kind's fields in the order Dialogs::FileRequest takes them.
    return {kind.title, kind.filter, kind.fileName, kind.defaultExtension, kind.filterIndex, kind.folder};
}

// A window's place in twips: the position of its frame and the size inside it, as move() and
// resize() take them back; a minimized or maximized window gives its normal rectangle.
WindowPlacement placementOf(const QWidget &window)
{
    const bool normal = !window.isMinimized() && !window.isMaximized();
    const QRect g = normal ? QRect(window.pos(), window.size()) : window.normalGeometry();
    WindowPlacement placement;
    placement.left = Twips::fromPixels(g.x());
    placement.top = Twips::fromPixels(g.y());
    placement.width = Twips::fromPixels(g.width());
    placement.height = Twips::fromPixels(g.height());
    // Minimized is tested first, so a window that reports both states is recorded as Minimized.
    placement.state = window.isMinimized()   ? WindowPlacement::Minimized
                      : window.isMaximized() ? WindowPlacement::Maximized
                                             : WindowPlacement::Normal;
    return placement;
}

void place(QWidget &window, const WindowPlacement &placement)
{
    window.move(Twips::toWholePixels(placement.left), Twips::toWholePixels(placement.top));
    window.resize(Twips::toWholePixels(placement.width), Twips::toWholePixels(placement.height));
    // The rectangle is set before maximizing, so it is the one the window returns to when
    // restored. A saved Minimized state is not reapplied.
    if (placement.state == WindowPlacement::Maximized)
        window.setWindowState(Qt::WindowMaximized);
}

QSize screenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the size falls back to 1024×768 pixels, which the callers then turn
    // into twips.
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

} // namespace

SitesWorkspace::SitesWorkspace(Program &program, UserSession &session, frmKorvo &sites, frmMain &main, QObject *parent)
    : QObject(parent), m_program(program), m_session(session), m_sites(sites), m_main(main), m_options(program),
      m_file(program, m_options, *this), m_export(program), m_siteFile(program, m_export)
{
    m_options.initialise();
    connect(&m_export, &SiteExport::siteImported, this, [this](int site) {
        // The signalled index is checked against the current site count, so an out-of-range site
        // is ignored rather than indexed.
        if (site >= 0 && site < m_sites.siteCount())
            m_sites.panel(site).UpdateKorvoGUI(255);
    });
    // Lets the main window ask whether a site file is being saved or loaded.
    m_main.setSaveInProgressCheck([this] { return siteFileInProgress(); });
}

QString SitesWorkspace::securityKey() const
{
    return m_session.users().securityKey;
}

void SitesWorkspace::loadAtStart()
{
    m_options.LoadWSO();
    // The options are read first; the empty path leaves the choice of workspace to the workspace
    // file and those options.
    m_file.LoadWorkspace(QString());
}

void SitesWorkspace::newWorkspace()
{
    // The current workspace is saved before the sites are reset. The result is ignored, so a
    // cancelled or failed save still clears the workspace. The current file name is emptied before
    // loading.
    saveCurrent();
    m_sites.resetSites();
    m_options.setWSOCurKWSFile(QString());
    m_file.LoadWorkspace(QString());
}

void SitesWorkspace::loadChosenWorkspace()
{
    const QString path = m_file.getLoadFileName(FileDialogKind::Workspace);
    if (path.isEmpty())
        return;
    // A cancelled choice returns above before anything is closed. Otherwise the selected site's
    // dialogs are closed before the new workspace loads.
    m_sites.panel(m_sites.selectedSite()).DestroyAllDLGs();
    m_file.LoadWorkspace(path);
}

bool SitesWorkspace::saveCurrent()
{
    return m_file.saveWorkspace(m_options.WSOCurKWSFile());
}

void SitesWorkspace::saveAs()
{
    m_file.saveWorkspace(QString());
}

void SitesWorkspace::reloadCurrent()
{
    m_file.LoadWorkspace(m_options.WSOCurKWSFile());
}

void SitesWorkspace::showOptionsWindow()
{
    const Autostart autostart(Autostart::userDirectory(), QCoreApplication::applicationFilePath(),
                              m_program.programDirectory());
    ProgramOptions options(m_session, autostart);
    frmProgOptions window(options, *this, &m_main);
    window.exec();
}

void SitesWorkspace::saveSite(int site, bool overWrite)
{
    QString path = m_program.siteData(site).record.SiteFile;
    // Starts from the site's stored path, and asks for a name only when SiteFile::needsSaveDialog
    // says so. Save passes overWrite true and Save As passes false. A cancelled dialog gives an
    // empty path, so nothing is saved or audited.
    if (SiteFile::needsSaveDialog(m_program.siteData(site).record, overWrite))
        path = m_file.GetSaveFileName(FileDialogKind::Site, m_siteFile.proposedSaveName(site));
    if (path.isEmpty())
        return;
    // The wait cursor covers only the save. It is restored before the audit entry records the path
    // and whether the save succeeded.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = m_siteFile.SaveSite(site, path, securityKey());
    QGuiApplication::restoreOverrideCursor();
    m_sites.site(site).audit(QStringLiteral("Site file save"), path,
                             saved ? QStringLiteral("saved") : QStringLiteral("not saved"));
}

void SitesWorkspace::saveSiteFile(int site)
{
    saveSite(site, true);
}

void SitesWorkspace::saveSiteFileAs(int site)
{
    saveSite(site, false);
}

void SitesWorkspace::importSite(int site)
{
    const QString path = m_file.getLoadFileName(FileDialogKind::Export);
    if (path.isEmpty())
        return;
    if (!m_export.ImportSite(false, path, site, false))
        m_program.dialogs().message(QStringLiteral("Unable to import."), QString::fromLatin1(Program::Title),
                                    Dialogs::Icon::Critical);
}

void SitesWorkspace::exportSite(int site)
{
    const QString proposed = SiteExport::proposedExportName(m_program.siteData(site).seeprom.SiteLabel);
    const QString path = m_file.GetSaveFileName(FileDialogKind::Export, proposed);
    if (path.isEmpty())
        return;
    // The export replaces an older file only once it is written whole.
    m_export.ExportSite(false, path, site, false);
}

int SitesWorkspace::siteCount() const
{
    return m_sites.siteCount();
}

void SitesWorkspace::addSite()
{
    m_sites.addSite(false);
}

void SitesWorkspace::removeLastSite()
{
    // Removes the highest-indexed site; with three sites, site 2 goes.
    m_sites.removeSite(m_sites.siteCount() - 1, false);
}

QString SitesWorkspace::siteFilePath(int site) const
{
    return m_program.siteData(site).record.SiteFile;
}

void SitesWorkspace::setSiteFilePath(int site, const QString &path)
{
    m_program.siteData(site).record.SiteFile = path;
}

void SitesWorkspace::loadSiteFile(int site, const QString &path)
{
    // An empty path asks the operator, while a given path, such as one from a workspace, loads
    // without a dialog.
    const QString chosen = path.isEmpty() ? m_file.getLoadFileName(FileDialogKind::Site) : path;
    if (chosen.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const SiteFile::LoadResult result = m_siteFile.LoadSite(site, chosen, securityKey());
    QGuiApplication::restoreOverrideCursor();
    m_sites.site(site).audit(QStringLiteral("Site file load"), chosen, SiteFile::loadResultText(result));
    // Every result is audited, but only a Loaded one refreshes the panel and, when the record's
    // AutoConnect is set, connects the site.
    if (result != SiteFile::LoadResult::Loaded)
        return;
    m_sites.panel(site).UpdateKorvoGUI(255);
    if (m_program.siteData(site).record.AutoConnect)
        m_sites.site(site).Connect();
}

int SitesWorkspace::activeSite() const
{
    return m_sites.selectedSite();
}

void SitesWorkspace::setActiveSite(int site)
{
    m_sites.selectSite(site);
}

int SitesWorkspace::channelCount(int site) const
{
    // Eight channels plus eight per expansion: CurExpanNum() of 2 gives 24.
    return 8 * m_sites.panel(site).CurExpanNum() + 8;
}

std::optional<QRectF> SitesWorkspace::meterWindow(int site, int channel) const
{
    // Returns nothing when that channel has no meter window open; the rectangle is in twips, from
    // placementOf.
    const frmMeter *window = m_sites.panel(site).dlgMeterObj(channel);
    if (!window)
        return std::nullopt;
    const WindowPlacement placement = placementOf(*window);
    return QRectF(placement.left, placement.top, placement.width, placement.height);
}

void SitesWorkspace::showMeterWindow(int site, int channel, const QRectF &rect)
{
    // The twips rectangle is truncated to int and passed on unconverted; the virtual-meter path
    // below converts to pixels here instead.
    m_sites.panel(site).CreateMeterDLG(channel, true, int(rect.left()), int(rect.top()), int(rect.width()),
                                       int(rect.height()));
}

std::optional<QRectF> SitesWorkspace::virtualMeterWindow(int site, int index) const
{
    // Until setVirtualMeters gives the windows, nothing is reported, and showVirtualMeterWindow
    // does nothing.
    const frmMeterVM *window = m_virtualMeters ? m_virtualMeters->window(site, index) : nullptr;
    if (!window)
        return std::nullopt;
    const WindowPlacement placement = placementOf(*window);
    return QRectF(placement.left, placement.top, placement.width, placement.height);
}

void SitesWorkspace::showVirtualMeterWindow(int site, int index, const QRectF &rect)
{
    if (!m_virtualMeters)
        return;
    m_virtualMeters->CreateVMDLG(site, index,
                                 QRect(Twips::toWholePixels(rect.left()), Twips::toWholePixels(rect.top()),
                                       Twips::toWholePixels(rect.width()), Twips::toWholePixels(rect.height())));
}

QList<WorkspaceScriptRow> SitesWorkspace::scriptRows() const
{
    // Before setScripts, the rows kept in m_scriptRows are returned; afterwards the runner's list
    // is the source. Both clearScripts and showScripts update the kept rows first, then push them
    // to any runner and call CheckScriptStart.
    return m_scripts ? m_scripts->list().toWorkspace() : m_scriptRows;
}

void SitesWorkspace::clearScripts()
{
    m_scriptRows.clear();
    if (!m_scripts)
        return;
    m_scripts->list().fromWorkspace({});
    m_scripts->CheckScriptStart();
}

void SitesWorkspace::showScripts(const QList<WorkspaceScriptRow> &rows)
{
    m_scriptRows = rows;
    if (!m_scripts)
        return;
    m_scripts->list().fromWorkspace(rows);
    m_scripts->CheckScriptStart();
}

WindowPlacement SitesWorkspace::mainWindow() const
{
    return placementOf(m_main);
}

void SitesWorkspace::placeMainWindow(const WindowPlacement &placement)
{
    place(m_main, placement);
}

double SitesWorkspace::screenWidth() const
{
    return Twips::fromPixels(screenSize().width());
}

double SitesWorkspace::screenHeight() const
{
    return Twips::fromPixels(screenSize().height());
}

std::optional<WindowPlacement> SitesWorkspace::multiView(bool &sitePerRow) const
{
    const frmMultiView *view = m_sites.multiView();
    // A hidden multi-site view counts as absent, so sitePerRow is left untouched and no placement
    // is given.
    if (!view || !view->isVisible())
        return std::nullopt;
    sitePerRow = view->displayStyle() == MultiViewTable::Style::SitePerRow;
    return placementOf(*view);
}

void SitesWorkspace::showMultiView(bool sitePerRow, const std::optional<WindowPlacement> &placement)
{
    // The view is shown first, so multiView() has a window before its style and place are set.
    m_sites.showMultiView();
    frmMultiView *view = m_sites.multiView();
    view->setDisplayStyle(sitePerRow ? MultiViewTable::Style::SitePerRow : MultiViewTable::Style::ChannelPerRow);
    if (placement)
        place(*view, *placement);
}

void SitesWorkspace::workspaceRenamed(const QString &path)
{
    m_main.setWorkspaceCaption(path);
}

void SitesWorkspace::setWorkspaceCommandsEnabled(bool enabled)
{
    for (const SiteCommand command : {SiteCommand::NewWorkspace, SiteCommand::LoadWorkspace, SiteCommand::SaveWorkspace,
                                      SiteCommand::SaveWorkspaceAs}) {
        // Either lookup may give null, for example a command without a toolbar button, so each is
        // checked on its own.
        if (QAction *button = m_main.toolBar()->button(command))
            button->setEnabled(enabled);
        if (QAction *action = m_sites.menus().entry(command))
            action->setEnabled(enabled);
    }
}

QString SitesWorkspace::chooseSaveFile(const FileDialogKind &dialog)
{
    return m_program.dialogs().saveFileName(request(dialog));
}

QString SitesWorkspace::chooseOpenFile(const FileDialogKind &dialog)
{
    return m_program.dialogs().openFileName(request(dialog));
}

QString SitesWorkspace::chooseWorkspaceFile()
{
    return m_file.getLoadFileName(FileDialogKind::Workspace);
}

void SitesWorkspace::refreshAllSites()
{
    // Every site's panel gets the same 255 refresh used after an import or load.
    for (int i = 0; i < m_sites.siteCount(); ++i)
        m_sites.panel(i).UpdateKorvoGUI(255);
}
