/*
 * Loads and saves a workspace as an INI file: the number of site tabs and their site-file paths,
 * the active tab, the placement of the main window and the multi-view, the meter and virtual-meter
 * windows, and the script rows. Loading reads the keys one at a time with ReadIniValue and drives
 * the window side through WorkspaceHost. It first adjusts the tab count, then loads site files,
 * opens meter windows and scripts, and places the main window last. Saving collects the same facts
 * from the host into an IniBatch that starts empty and is committed at the end. m_mainPlacement
 * and m_multiViewPlacement remember the last normal-state placements, so a window saved while
 * maximized or minimized keeps its normal rectangle in the file.
 */
#include "WorkspaceFile.h"

#include "Dialogs.h"
#include "FileDialogKind.h"
#include "IniBatch.h"
#include "IniFile.h"
#include "Program.h"
#include "WorkspaceHost.h"
#include "WorkspaceOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

const QString SectionWorkspace = QStringLiteral("WORKSPACE");
const QString SectionSites = QStringLiteral("Sites");
const QString SectionMeters = QStringLiteral("MeterDLGs");
const QString SectionVirtualMeters = QStringLiteral("VMMeterDLGs");
const QString SectionScripts = QStringLiteral("Scripts");
const QString KeyCount = QStringLiteral("#");
const QString Title = QStringLiteral("KorvoController");

QString siteKey(int number)
{
    return QStringLiteral("Site%1").arg(number);
}

QString windowKey(int number)
{
    return QStringLiteral("%1DLG").arg(number);
}

QString scriptKey(int number)
{
    return QStringLiteral("%1Script").arg(number);
}

bool toInt(const QString &text, int &value)
{
    bool ok = false;
    // value is set even when the text is unreadable, and then it is 0; callers check the returned
    // flag instead.
    value = text.trimmed().toInt(&ok);
    return ok;
}

bool toNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

// No key of a file lies beyond its last line, so a count larger than that is not looked up.
int lineCount(const QString &filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The count is the number of newlines plus one: "a\nb" gives 2 and an empty file gives 1,
    // while a file that cannot be opened gives 0, which then caps every window and script count at
    // 0.
    return int(file.readAll().count('\n')) + 1;
}

QString windowEntry(int site, int channel, const QRectF &rect)
{
    // Writes "site:channel|top|left|height|width", with top before left and height before width,
    // which is the order readWindows parses back.
    return QStringLiteral("%1:%2|%3|%4|%5|%6")
        .arg(site)
        .arg(channel)
        .arg(WindowPlacement::numberText(rect.top()), WindowPlacement::numberText(rect.left()),
             WindowPlacement::numberText(rect.height()), WindowPlacement::numberText(rect.width()));
}

QString notAWorkspace(const QString &filename)
{
    return QStringLiteral("The file ") + filename + QStringLiteral(" is not a workspace file. Nothing was loaded.");
}

} // namespace

WorkspaceFile::WorkspaceFile(Program &program, WorkspaceOptions &options, WorkspaceHost &host)
    : m_program(program)
    , m_options(options)
    , m_host(host)
{
}

void WorkspaceFile::LoadWorkspace(const QString &filename)
{
    QString name = filename;
    // An empty name means the current workspace is reloaded; when no current file exists on disk,
    // the new-workspace name is taken instead.
    if (name.isEmpty()) {
        const QString current = m_options.WSOCurKWSFile();
        if (current.isEmpty() || !QFileInfo(current).isFile()) {
            // A workspace that was never saved: the tabs stay as they are.
            m_options.setWSOCurKWSFile(QString::fromLatin1(WorkspaceOptions::NewWorkspaceName));
            m_host.clearScripts();
            m_host.workspaceRenamed(m_options.WSOCurKWSFile());
            return;
        }
        name = current;
    }
    // Scripts are cleared before the file is checked, so a missing or invalid file still leaves no
    // scripts.
    m_host.clearScripts();
    if (!QFileInfo(name).isFile()) {
        // A name containing "New Workspace" that is not on disk returns quietly, keeping the
        // current name and showing no dialog.
        if (name.contains(QLatin1String("New Workspace")))
            return;
        m_options.setWSOCurKWSFile(QString());
        m_program.dialogs().message(QStringLiteral("Can not find file: ") + name + QStringLiteral(". Loaded defaults."),
                                    Title, Dialogs::Icon::Exclamation);
        return;
    }
    if (!read(name)) {
        // Forgetting the name keeps the next save from overwriting a file that is no workspace.
        m_options.setWSOCurKWSFile(QString());
        m_program.dialogs().message(notAWorkspace(name), Title, Dialogs::Icon::Exclamation);
        return;
    }
    // The name and the window placement are applied only after read() succeeded, and placeWindows
    // runs after the tabs, meter windows and scripts.
    m_options.setWSOCurKWSFile(name);
    m_host.workspaceRenamed(name);
    placeWindows(name);
}

bool WorkspaceFile::read(const QString &filename)
{
    const QString sites = ReadIniValue(SectionWorkspace, QStringLiteral("Sites"), filename);
    int count = 0;
    // An empty "Sites" value is allowed only alongside another workspace key. A numeric count must
    // lie in 0..MaxSites, so "Sites=abc" or "Sites=-1" refuses the file.
    if (sites.trimmed().isEmpty()) {
        // Only a file that has some other workspace key reads a missing count as one site.
        const bool known = !ReadIniValue(SectionWorkspace, QStringLiteral("RECT"), filename).isEmpty()
                           || !ReadIniValue(SectionWorkspace, QStringLiteral("Active"), filename).isEmpty()
                           || !ReadIniValue(SectionSites, siteKey(1), filename).isEmpty();
        if (!known)
            return false;
    } else if (!toInt(sites, count) || count < 0 || count > MaxSites) {
        return false;
    }
    // qMax keeps at least one tab, so both a missing count and "Sites=0" give one site.
    readSites(filename, qMax(count, 1));
    readWindows(filename, SectionMeters, false);
    readWindows(filename, SectionVirtualMeters, true);
    readScripts(filename);
    return true;
}

void WorkspaceFile::readSites(const QString &filename, int count)
{
    // Tabs are added or removed one at a time, with the event loop run after each, until the count
    // matches. A step that leaves the count unchanged is logged and ends the loop, so a host that
    // refuses the change cannot hang the load.
    while (m_host.siteCount() != count) {
        const int before = m_host.siteCount();
        if (before < count)
            m_host.addSite();
        else
            m_host.removeLastSite();
        QCoreApplication::processEvents();
        if (m_host.siteCount() == before) {
            m_program.WriteErrorLog(QStringLiteral("Workspace %1: the sites window keeps %2 tabs").arg(filename).arg(before));
            break;
        }
    }
    // Only tabs that exist get paths, so a stuck tab count loads fewer sites, and an empty path
    // still clears the tab's recorded path.
    for (int i = 0; i < qMin(count, m_host.siteCount()); ++i) {
        const QString path = ReadIniValue(SectionSites, siteKey(i + 1), filename);
        m_host.setSiteFilePath(i, path);
        if (path.isEmpty())
            continue;
        if (QFileInfo(path).isFile()) {
            m_host.loadSiteFile(i, path);
        } else if (m_program.dialogs().question(
                       QStringLiteral("Unable to find ") + path + QStringLiteral(".  Would you like to locate it manually?"),
                       Title)) {
            m_host.loadSiteFile(i, QString());
        }
    }
    int active = 0;
    // Active counts from 0; a value that is unreadable or outside the tabs leaves the selection as
    // it was.
    if (toInt(ReadIniValue(SectionWorkspace, QStringLiteral("Active"), filename), active) && active >= 0
        && active < m_host.siteCount()) {
        m_host.setActiveSite(active);
    }
}

void WorkspaceFile::readWindows(const QString &filename, const QString &section, bool virtualMeters)
{
    int count = 0;
    // Without a readable "#" count, no windows of this kind are restored.
    if (!toInt(ReadIniValue(section, KeyCount, filename), count))
        return;
    count = qMin(count, lineCount(filename));
    for (int k = 1; k <= count; ++k) {
        const QStringList parts = ReadIniValue(section, windowKey(k), filename).split(QLatin1Char('|'));
        // Each entry must split into exactly five parts, the first being "site:channel"; a
        // malformed or out-of-range entry is skipped on its own, not the whole section.
        if (parts.size() != 5)
            continue;
        const QStringList place = parts[0].split(QLatin1Char(':'));
        int site = 0;
        int channel = 0;
        double top = 0;
        double left = 0;
        double height = 0;
        double width = 0;
        if (place.size() != 2 || !toInt(place[0], site) || !toInt(place[1], channel) || !toNumber(parts[1], top)
            || !toNumber(parts[2], left) || !toNumber(parts[3], height) || !toNumber(parts[4], width)) {
            continue;
        }
        if (site < 0 || site >= m_host.siteCount() || channel < 0)
            continue;
        // QRectF takes left, top, width and height, so the stored top-first order is rearranged
        // here.
        const QRectF rect(left, top, width, height);
        // Virtual meters are bounded by the fixed VirtualMeterCount, and meters by the site's own
        // channel count.
        if (virtualMeters && channel < WorkspaceHost::VirtualMeterCount)
            m_host.showVirtualMeterWindow(site, channel, rect);
        else if (!virtualMeters && channel < m_host.channelCount(site))
            m_host.showMeterWindow(site, channel, rect);
    }
}

void WorkspaceFile::readScripts(const QString &filename)
{
    int count = 0;
    // An unreadable count or a count of 0 returns before showScripts, so the scripts cleared in
    // LoadWorkspace stay empty.
    if (!toInt(ReadIniValue(SectionScripts, KeyCount, filename), count) || count == 0)
        return;
    count = qMin(count, lineCount(filename));
    QList<WorkspaceScriptRow> rows;
    for (int k = 1; k <= count; ++k) {
        const QStringList parts = ReadIniValue(SectionScripts, scriptKey(k), filename).split(QLatin1Char('|'));
        if (parts.size() != 3)
            continue;
        double checked = 0;
        // An unreadable checked field stays 0 and reads as unchecked; any nonzero number reads as
        // checked.
        toNumber(parts[1], checked);
        rows.append({parts[0], checked != 0, parts[2]});
    }
    m_host.showScripts(rows);
}

void WorkspaceFile::placeWindows(const QString &filename)
{
    const double screenWidth = m_host.screenWidth();
    const double screenHeight = m_host.screenHeight();
    WindowPlacement placement;
    // The saved rectangle is applied only while the main window is in its normal state, and
    // m_mainPlacement is updated so that a later save writes it back.
    if (m_host.mainWindow().state == WindowPlacement::Normal
        && WindowPlacement::fromText(ReadIniValue(SectionWorkspace, QStringLiteral("RECT"), filename), screenWidth,
                                     screenHeight, placement)) {
        m_mainPlacement = placement;
        m_host.placeMainWindow(placement);
    }
    // An empty MultiView value means no view was open; "SITE" picks one row per site, and any
    // other value picks the per-channel view.
    const QString view = ReadIniValue(SectionWorkspace, QStringLiteral("MultiView"), filename);
    if (view.isEmpty())
        return;
    std::optional<WindowPlacement> viewPlacement;
    // When MultiViewRECT is cut short, the view still opens, but with no placement given.
    if (WindowPlacement::fromText(ReadIniValue(SectionWorkspace, QStringLiteral("MultiViewRECT"), filename),
                                  screenWidth, screenHeight, placement)) {
        m_multiViewPlacement = placement;
        viewPlacement = placement;
    }
    m_host.showMultiView(view == QLatin1String("SITE"), viewPlacement);
}

bool WorkspaceFile::saveWorkspace(const QString &filename)
{
    // Workspace commands are disabled for the whole save and enabled again on every return path.
    m_host.setWorkspaceCommandsEnabled(false);
    QString name = filename;
    // A name that is not on disk goes through the save dialog, and cancelling it returns false
    // before anything is written.
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        name = GetSaveFileName(FileDialogKind::Workspace, name);
        if (name.isEmpty()) {
            m_host.setWorkspaceCommandsEnabled(true);
            return false;
        }
        m_host.showProgramOptions();
    }
    const bool written = write(name);
    // Only a file that was written becomes the current workspace name.
    if (written) {
        m_options.setWSOCurKWSFile(name);
        m_host.workspaceRenamed(name);
    } else {
        m_program.dialogs().message(QStringLiteral("Unable to save workspace file: ") + name, Title,
                                    Dialogs::Icon::Critical);
    }
    m_host.setWorkspaceCommandsEnabled(true);
    return written;
}

bool WorkspaceFile::writeSiteList(const QString &filename, const QStringList &siteFiles)
{
    // Writes a minimal workspace that lists the given site files with the first tab active; no
    // window or script keys are set.
    IniBatch batch(filename, IniBatch::Start::Empty);
    batch.set(SectionWorkspace, QStringLiteral("Sites"), QString::number(siteFiles.size()));
    batch.set(SectionWorkspace, QStringLiteral("Active"), QStringLiteral("0"));
    for (qsizetype s = 0; s < siteFiles.size(); ++s)
        batch.set(SectionSites, siteKey(int(s) + 1), siteFiles.at(s));
    return batch.commit();
}

bool WorkspaceFile::write(const QString &filename)
{
    QList<int> saved;
    // Tabs marked DoNotSave are left out entirely, and every key below numbers the remaining tabs
    // from 1 in their order.
    for (int i = 0; i < m_host.siteCount(); ++i) {
        if (m_host.siteFilePath(i) != QLatin1String(DoNotSave))
            saved.append(i);
    }
    IniBatch batch(filename, IniBatch::Start::Empty);
    batch.set(SectionWorkspace, QStringLiteral("Sites"), QString::number(saved.size()));
    for (int s = 0; s < saved.size(); ++s) {
        // siteFilePath is read after saveSiteFile, so the path recorded is whatever the save left
        // on the tab.
        m_host.saveSiteFile(saved[s]);
        batch.set(SectionSites, siteKey(s + 1), m_host.siteFilePath(saved[s]));
    }
    // The selected tab is recorded by its place among the saved tabs, which are the ones loaded.
    batch.set(SectionWorkspace, QStringLiteral("Active"), QString::number(qMax(0, int(saved.indexOf(m_host.activeSite())))));

    const WindowPlacement main = m_host.mainWindow();
    // Only a normal-state window updates the remembered rectangle. A window maximized before any
    // normal one was seen writes "0|0|0|0|2", which fromText reads back as the screen defaults,
    // maximized.
    if (main.state == WindowPlacement::Normal)
        m_mainPlacement = main;
    WindowPlacement mainRecord = m_mainPlacement;
    mainRecord.state = main.state;
    batch.set(SectionWorkspace, QStringLiteral("RECT"), mainRecord.toText());

    bool sitePerRow = false;
    if (const std::optional<WindowPlacement> view = m_host.multiView(sitePerRow)) {
        if (view->state == WindowPlacement::Normal)
            m_multiViewPlacement = *view;
        WindowPlacement viewRecord = m_multiViewPlacement;
        viewRecord.state = view->state;
        batch.set(SectionWorkspace, QStringLiteral("MultiView"), QLatin1String(sitePerRow ? "SITE" : "CHAN"));
        batch.set(SectionWorkspace, QStringLiteral("MultiViewRECT"), viewRecord.toText());
    } else {
        // An empty MultiView value is what placeWindows reads as no view.
        batch.set(SectionWorkspace, QStringLiteral("MultiView"), QString());
    }

    int meters = 0;
    int virtualMeters = 0;
    // Window keys are numbered across all saved sites, and the site part of an entry is s, the
    // tab's place among the saved tabs, which matches the order in which readSites restores them.
    for (int s = 0; s < saved.size(); ++s) {
        for (int channel = 0; channel < m_host.channelCount(saved[s]); ++channel) {
            if (const std::optional<QRectF> rect = m_host.meterWindow(saved[s], channel))
                batch.set(SectionMeters, windowKey(++meters), windowEntry(s, channel, *rect));
        }
        for (int index = 0; index < WorkspaceHost::VirtualMeterCount; ++index) {
            if (const std::optional<QRectF> rect = m_host.virtualMeterWindow(saved[s], index))
                batch.set(SectionVirtualMeters, windowKey(++virtualMeters), windowEntry(s, index, *rect));
        }
    }
    batch.set(SectionMeters, KeyCount, QString::number(meters));
    batch.set(SectionVirtualMeters, KeyCount, QString::number(virtualMeters));

    const QList<WorkspaceScriptRow> rows = m_host.scriptRows();
    // The "#" count includes rows without a file, which are skipped below, so it can exceed the
    // numbered keys; readScripts skips the keys that are absent.
    batch.set(SectionScripts, KeyCount, QString::number(rows.size()));
    int scripts = 0;
    for (const WorkspaceScriptRow &row : rows) {
        if (!row.file.isEmpty())
            batch.set(SectionScripts, scriptKey(++scripts),
                      row.file + QLatin1Char('|') + QLatin1String(row.checked ? "1" : "0") + QLatin1Char('|') + row.interval);
    }
    return batch.commit();
}

QString WorkspaceFile::GetSaveFileName(int dType, const QString &sfile)
{
    const FileDialogKind dialog = FileDialogKind::forSave(dType, sfile, m_program);
    // Without a dialog of this kind, an empty name comes back and saveWorkspace treats it as
    // cancelled.
    return dialog.exists() ? m_host.chooseSaveFile(dialog) : QString();
}

QString WorkspaceFile::getLoadFileName(int dType)
{
    const FileDialogKind dialog = FileDialogKind::forOpen(dType, m_program);
    if (!dialog.exists())
        return {};
    const QString path = m_host.chooseOpenFile(dialog);
    // A chosen path that is not an existing file gives an empty name.
    return QFileInfo(path).isFile() ? path : QString();
}
