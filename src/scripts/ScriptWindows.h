#pragma once

#include "DialogScriptPrompts.h"
#include "ScriptObjects.h"
#include "ScriptRunner.h"

#include <QObject>
#include <QPointer>

#include <functional>

class Program;
class QMenu;
class QTreeWidget;
class SiteDirectory;
#include "SMTPMailer.h"
class frmScriptEditor;
class frmScripts;

// The program's scripts: the runner over the sites window's sites, the script list window, and
// the status list of the main window (one lamp per script: black disabled, red idle, green
// running).
class ScriptWindows : public QObject, public ScriptSites
{
    Q_OBJECT
public:
    // statusIcon: the picture of "black", "red" or "green"; currentSite: the sites window's tab.
    ScriptWindows(Program &program, SiteDirectory &sites, SMTPMailer *mailer, QTreeWidget &statusList,
                  std::function<QIcon(const QString &)> statusIcon, std::function<int()> currentSite,
                  QWidget *windowParent);
    ~ScriptWindows() override;

    ScriptRunner &runner() { return m_runner; }
    frmScripts &scriptsWindow();
    void showScriptsWindow();
    // The script editor (one at a time) with the file of a list row (from 0; -1 for none), or a
    // new script when the path is empty.
    frmScriptEditor &openEditor(int row, const QString &path);
    frmScriptEditor *editor() const;

    // The status list's context menu for a row ("View Scripts List", "Enable"/"Disable").
    QMenu &statusMenu(int row);
    // Enables or disables the script row whose file name the status row shows, and reloads.
    void setEnabledByStatusRow(int statusRow, bool enabled);

    int count() const override;
    Site &site(int index) const override;
    std::unique_ptr<ScriptInstruments> instruments(int index) const override;
    SMTPMailer *mailer() const override { return m_mailer; }

private:
    void showRows(const QStringList &fileNames);
    void showIndicator(int row, ScriptRunner::Indicator indicator);

    Program &m_program;
    SiteDirectory &m_sites;
    QPointer<SMTPMailer> m_mailer;
    QTreeWidget &m_statusList;
    std::function<QIcon(const QString &)> m_statusIcon;
    QWidget *m_windowParent;
    ScriptRunner m_runner;
    QPointer<frmScripts> m_window;
    QMenu *m_statusMenu = nullptr;
    std::function<int()> m_currentSite;
    DialogScriptPrompts m_prompts;
    QPointer<frmScriptEditor> m_editor;
};
