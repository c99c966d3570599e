#pragma once

#include "SiteExport.h"
#include "SiteFile.h"
#include "WorkspaceFile.h"
#include "WorkspaceHost.h"
#include "WorkspaceOptions.h"

#include <QStringList>

class MonitorLog;
class MonitorSites;
class Program;

// A workspace read for the monitor: its sites and their site files, and its script list.
// Windows are neither shown nor remembered, and nothing is written: not the workspace, not a
// site file, not the options that tell the desktop program which workspace to open.
class MonitorWorkspace : public WorkspaceHost
{
public:
    MonitorWorkspace(Program &program, MonitorSites &sites, MonitorLog &log, QString securityKey);

    // The workspace the options would open at start; empty when they name none.
    QString optionsWorkspace();
    // Loads the workspace and every site file it names. Empty when all of it loaded; otherwise
    // the first reason it did not (a box the load would have shown, a site file refused).
    QString load(const QString &path);
    // Whether a site file was loaded into the site (an empty slot of the workspace has none).
    bool hasSiteFile(int site) const { return m_loaded.value(site, false); }
    const QList<WorkspaceScriptRow> &scripts() const { return m_scriptRows; }

    // WorkspaceHost
    int siteCount() const override;
    void addSite() override;
    void removeLastSite() override;
    QString siteFilePath(int site) const override;
    void setSiteFilePath(int site, const QString &path) override;
    void loadSiteFile(int site, const QString &path) override;
    void saveSiteFile(int) override {}
    int activeSite() const override { return m_active; }
    void setActiveSite(int site) override { m_active = site; }
    int channelCount(int site) const override;
    std::optional<QRectF> meterWindow(int, int) const override { return std::nullopt; }
    void showMeterWindow(int, int, const QRectF &) override {}
    std::optional<QRectF> virtualMeterWindow(int, int) const override { return std::nullopt; }
    void showVirtualMeterWindow(int, int, const QRectF &) override {}
    QList<WorkspaceScriptRow> scriptRows() const override { return m_scriptRows; }
    void clearScripts() override { m_scriptRows.clear(); }
    void showScripts(const QList<WorkspaceScriptRow> &rows) override { m_scriptRows = rows; }
    WindowPlacement mainWindow() const override { return {}; }
    void placeMainWindow(const WindowPlacement &) override {}
    double screenWidth() const override { return 0; }
    double screenHeight() const override { return 0; }
    std::optional<WindowPlacement> multiView(bool &) const override { return std::nullopt; }
    void showMultiView(bool, const std::optional<WindowPlacement> &) override {}
    void workspaceRenamed(const QString &) override {}
    void setWorkspaceCommandsEnabled(bool) override {}
    QString chooseSaveFile(const FileDialogKind &) override { return {}; }
    QString chooseOpenFile(const FileDialogKind &) override { return {}; }
    void showProgramOptions() override {}

private:
    void refuse(const QString &problem);

    Program &m_program;
    MonitorSites &m_sites;
    MonitorLog &m_log;
    QString m_securityKey;
    WorkspaceOptions m_options;
    WorkspaceFile m_file;
    SiteExport m_export;
    SiteFile m_siteFile;
    QList<WorkspaceScriptRow> m_scriptRows;
    QHash<int, bool> m_loaded;
    int m_active = 0;
    QString m_problem;
};
