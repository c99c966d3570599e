#pragma once

#include "ProgramOptionsHost.h"
#include "SiteExport.h"
#include "SiteFile.h"
#include "WorkspaceFile.h"
#include "WorkspaceHost.h"
#include "WorkspaceOptions.h"

#include <QObject>

class Program;
class UserSession;
class ScriptRunner;
class VirtualMeterWindows;
class frmKorvo;
class frmMain;

// The files behind the sites window: workspaces (which site files, windows and scripts make
// up the operator's set of sites), the enciphered site files and the export texts, with the
// file dialogs that choose them.
class SitesWorkspace : public QObject, public WorkspaceHost, public ProgramOptionsHost
{
    Q_OBJECT
public:
    SitesWorkspace(Program &program, UserSession &session, frmKorvo &sites, frmMain &main, QObject *parent = nullptr);

    WorkspaceOptions &options() { return m_options; }
    SiteFile &siteFiles() { return m_siteFile; }
    SiteExport &exporter() { return m_export; }

    // Start-up: the options decide which workspace opens.
    void loadAtStart();
    // The workspace commands of the sites window.
    void newWorkspace();
    void loadChosenWorkspace();
    // False when nothing was saved (the name dialog was cancelled or the file not written).
    bool saveCurrent();
    void saveAs();
    void reloadCurrent();
    void showOptionsWindow();
    // The site-file commands, for the site of a tab.
    void saveSiteFile(int site) override;
    void saveSiteFileAs(int site);
    void importSite(int site);
    void exportSite(int site);
    // A site file is being saved or loaded: sites must be neither added nor removed.
    bool siteFileInProgress() const { return m_siteFile.MD5ENC_InProgress(); }

    // WorkspaceHost
    int siteCount() const override;
    void addSite() override;
    void removeLastSite() override;
    QString siteFilePath(int site) const override;
    void setSiteFilePath(int site, const QString &path) override;
    void loadSiteFile(int site, const QString &path) override;
    int activeSite() const override;
    void setActiveSite(int site) override;
    int channelCount(int site) const override;
    std::optional<QRectF> meterWindow(int site, int channel) const override;
    void showMeterWindow(int site, int channel, const QRectF &rect) override;
    std::optional<QRectF> virtualMeterWindow(int site, int index) const override;
    void showVirtualMeterWindow(int site, int index, const QRectF &rect) override;
    QList<WorkspaceScriptRow> scriptRows() const override;
    void clearScripts() override;
    void showScripts(const QList<WorkspaceScriptRow> &rows) override;
    // The script list a workspace loads and saves; until it is set the rows are only kept.
    void setScripts(ScriptRunner *runner) { m_scripts = runner; }
    // The virtual-meter windows a workspace saves and reopens.
    void setVirtualMeters(VirtualMeterWindows *windows) { m_virtualMeters = windows; }
    WindowPlacement mainWindow() const override;
    void placeMainWindow(const WindowPlacement &placement) override;
    double screenWidth() const override;
    double screenHeight() const override;
    std::optional<WindowPlacement> multiView(bool &sitePerRow) const override;
    void showMultiView(bool sitePerRow, const std::optional<WindowPlacement> &placement) override;
    void workspaceRenamed(const QString &path) override;
    void setWorkspaceCommandsEnabled(bool enabled) override;
    QString chooseSaveFile(const FileDialogKind &dialog) override;
    QString chooseOpenFile(const FileDialogKind &dialog) override;
    void showProgramOptions() override { showOptionsWindow(); }

    // ProgramOptionsHost
    int KWSOption() const override { return m_options.KWSOption(); }
    void setKWSOption(int option) override { m_options.setKWSOption(option); }
    QString WSOCurKWSFile() const override { return m_options.WSOCurKWSFile(); }
    void setWSODefKWSFile(const QString &path) override { m_options.setWSODefKWSFile(path); }
    QString chooseWorkspaceFile() override;
    void refreshAllSites() override;

private:
    QString securityKey() const;
    void saveSite(int site, bool overWrite);

    Program &m_program;
    UserSession &m_session;
    frmKorvo &m_sites;
    frmMain &m_main;
    WorkspaceOptions m_options;
    WorkspaceFile m_file;
    SiteExport m_export;
    SiteFile m_siteFile;
    ScriptRunner *m_scripts = nullptr;
    VirtualMeterWindows *m_virtualMeters = nullptr;
    QList<WorkspaceScriptRow> m_scriptRows;
};
