#pragma once

#include "WindowPlacement.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

struct FileDialogKind;

// One row of the script list.
struct WorkspaceScriptRow
{
    QString file;
    bool checked = false;
    QString interval;

    bool operator==(const WorkspaceScriptRow &) const = default;
};

// The windows a workspace is made of, as the workspace file sees them: the site tabs with their
// site files, the meter and virtual-meter windows, the script list, the main window and the
// multi-meter view. Rectangles are in twips.
class WorkspaceHost
{
public:
    virtual ~WorkspaceHost() = default;

    virtual int siteCount() const = 0;
    virtual void addSite() = 0;
    // Removes the last tab without deleting its files.
    virtual void removeLastSite() = 0;
    virtual QString siteFilePath(int site) const = 0;
    virtual void setSiteFilePath(int site, const QString &path) = 0;
    // Loads a site file into a site; an empty path lets the operator pick one.
    virtual void loadSiteFile(int site, const QString &path) = 0;
    // Saves a site into its own file.
    virtual void saveSiteFile(int site) = 0;
    virtual int activeSite() const = 0;
    virtual void setActiveSite(int site) = 0;

    // Channels 0 to 8 x (expansion chassis) + 7.
    virtual int channelCount(int site) const = 0;
    virtual std::optional<QRectF> meterWindow(int site, int channel) const = 0;
    virtual void showMeterWindow(int site, int channel, const QRectF &rect) = 0;
    static constexpr int VirtualMeterCount = 10;
    virtual std::optional<QRectF> virtualMeterWindow(int site, int index) const = 0;
    virtual void showVirtualMeterWindow(int site, int index, const QRectF &rect) = 0;

    virtual QList<WorkspaceScriptRow> scriptRows() const = 0;
    virtual void clearScripts() = 0;
    // Opens the script window and fills it; it then starts the scripts that are due.
    virtual void showScripts(const QList<WorkspaceScriptRow> &rows) = 0;

    virtual WindowPlacement mainWindow() const = 0;
    virtual void placeMainWindow(const WindowPlacement &placement) = 0;
    // The screen in twips, for windows placed without a saved rectangle.
    virtual double screenWidth() const = 0;
    virtual double screenHeight() const = 0;

    // The multi-meter view when it is open; sitePerRow tells its layout.
    virtual std::optional<WindowPlacement> multiView(bool &sitePerRow) const = 0;
    virtual void showMultiView(bool sitePerRow, const std::optional<WindowPlacement> &placement) = 0;

    // The workspace file changed its name (the main window's caption shows it).
    virtual void workspaceRenamed(const QString &path) = 0;
    virtual void setWorkspaceCommandsEnabled(bool enabled) = 0;
    // The file dialogs; an empty text when nothing was chosen.
    virtual QString chooseSaveFile(const FileDialogKind &dialog) = 0;
    virtual QString chooseOpenFile(const FileDialogKind &dialog) = 0;
    virtual void showProgramOptions() = 0;
};
