/*
 * Ties the script runner to the program's windows. ScriptWindows is itself the ScriptSites that
 * the runner and the editor's engine read, and it draws sites and instrument panels from the site
 * directory. The runner's rowsReset rebuilds the status list, and indicatorChanged recolours its
 * lamps. Double-clicking a row opens the scripts window, and right-clicking opens an enable or
 * disable menu. The scripts window is made on first use and only one editor exists at a time; both
 * are held through QPointer, so a deleted window is noticed.
 */
#include "ScriptWindows.h"

#include "PanelInstruments.h"
#include "SiteDirectory.h"
#include "Program.h"
#include "Site.h"
#include "frmScriptEditor.h"
#include "frmScripts.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

QString indicatorKey(ScriptRunner::Indicator indicator)
{
    // These are the keys that the statusIcon function turns into pictures; the empty key is
    // reached only for a value outside the enum.
    switch (indicator) {
    case ScriptRunner::Indicator::Disabled: return QStringLiteral("black");
    case ScriptRunner::Indicator::Idle: return QStringLiteral("red");
    case ScriptRunner::Indicator::Running: return QStringLiteral("green");
    }
    return {};
}

} // namespace

ScriptWindows::ScriptWindows(Program &program, SiteDirectory &sites, SMTPMailer *mailer, QTreeWidget &statusList,
                             std::function<QIcon(const QString &)> statusIcon, std::function<int()> currentSite,
                             QWidget *windowParent)
    : m_program(program), m_sites(sites), m_mailer(mailer), m_statusList(statusList),
      m_statusIcon(std::move(statusIcon)), m_windowParent(windowParent), m_runner(program, *this),
      m_currentSite(std::move(currentSite)), m_prompts(program.dialogs())
{
    // The runner's engine and the editor's engines share the same dialog prompts.
    m_runner.setPrompts(&m_prompts);
    m_statusList.setToolTip(QStringLiteral("Scripts loaded.  Black LED = script disabled, Red LED = script is idle, "
                                           "Green LED = script is running."));
    m_statusList.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_runner, &ScriptRunner::rowsReset, this, &ScriptWindows::showRows);
    connect(&m_runner, &ScriptRunner::indicatorChanged, this, &ScriptWindows::showIndicator);
    connect(&m_statusList, &QTreeWidget::itemDoubleClicked, this, &ScriptWindows::showScriptsWindow);
    connect(&m_statusList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QTreeWidgetItem *item = m_statusList.itemAt(at);
        if (!item)
            return;
        // The row under the cursor becomes current, and its top-level index chooses which script
        // row the menu acts on.
        m_statusList.setCurrentItem(item);
        statusMenu(m_statusList.indexOfTopLevelItem(item)).popup(m_statusList.viewport()->mapToGlobal(at));
    });
}

ScriptWindows::~ScriptWindows()
{
    // The timer stops first, so no tick runs while the windows go. QPointer is null for a window
    // that was already deleted, and delete then does nothing.
    m_runner.stop();
    delete m_editor;
    delete m_window;
}

frmScripts &ScriptWindows::scriptsWindow()
{
    if (!m_window)
        m_window = new frmScripts(m_program, m_runner,
                                  [this](int row, const QString &path) { openEditor(row, path); }, m_windowParent);
    return *m_window;
}

void ScriptWindows::showScriptsWindow()
{
    frmScripts &window = scriptsWindow();
    // The window is refilled from the list each time it is shown, so it reflects enable changes
    // made from the status menu.
    window.fillFromList();
    window.show();
    window.raise();
    window.activateWindow();
}

frmScriptEditor *ScriptWindows::editor() const
{
    return m_editor;
}

frmScriptEditor &ScriptWindows::openEditor(int row, const QString &path)
{
    // A second request only brings the open editor forward; its row and path are not used.
    if (m_editor) {
        m_editor->raise();
        m_editor->activateWindow();
        return *m_editor;
    }
    ScriptEditorHost host;
    QStringList labels;
    for (int i = 0; i < m_sites.siteCount(); ++i)
        labels << m_sites.site(i).siteLabel();
    // The editor and its palette get the same script names the engine gives the sites, made from
    // the same labels in tab order.
    host.siteNames = ScriptObjects::names(labels);
    const int current = m_currentSite ? m_currentSite() : 0;
    // value() gives an empty name when the current tab index is outside the list.
    host.currentSiteName = host.siteNames.value(current);
    host.prepareEngine = [this](korvo::vbs::Engine &engine) {
        ScriptObjects::load(engine, m_program, *this, SiteScriptObject::Access::Full);
        engine.setPrompts(&m_prompts);
    };
    // The editor counts list rows from 1.
    host.setRowFile = [this](int editorRow, const QString &file) {
        // An open scripts window takes the change so that its display follows; without one, the
        // list is changed directly.
        if (m_window)
            m_window->setFileOfRow(editorRow - 1, file);
        else
            m_runner.list().setFile(editorRow - 1, file);
    };
    host.stopRunner = [this] { m_runner.stop(); };
    host.restartRunner = [this] { m_runner.CheckScriptStart(); };
    m_editor = new frmScriptEditor(m_program, std::move(host), m_windowParent);
    // The editor deletes itself on close, which clears m_editor and lets the next call build a new
    // one.
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    // Row -1, meaning none, becomes 0 in the editor's counting.
    m_editor->open(row + 1, path);
    m_editor->show();
    return *m_editor;
}

QMenu &ScriptWindows::statusMenu(int row)
{
    if (!m_statusMenu)
        m_statusMenu = new QMenu(&m_statusList);
    // A single menu, owned by the status list, is reused and rebuilt for each row.
    m_statusMenu->clear();
    m_statusMenu->addAction(QStringLiteral("View Scripts List"), this, &ScriptWindows::showScriptsWindow);
    m_statusMenu->addSeparator();
    // A black lamp offers Enable and passes true; a red or green lamp offers Disable and passes
    // false.
    const bool disabled = m_runner.indicator(row) == ScriptRunner::Indicator::Disabled;
    m_statusMenu->addAction(disabled ? QStringLiteral("Enable") : QStringLiteral("Disable"), this,
                            [this, row, disabled] { setEnabledByStatusRow(row, disabled); });
    return *m_statusMenu;
}

void ScriptWindows::setEnabledByStatusRow(int statusRow, bool enabled)
{
    const QTreeWidgetItem *item = m_statusList.topLevelItem(statusRow);
    if (!item)
        return;
    const QString name = item->text(0);
    ScriptList &list = m_runner.list();
    for (int i = 0; i < list.count(); ++i) {
        // Status rows show only file names, so the first list row with that name is changed, and
        // later rows with the same name are not.
        if (ScriptList::fileName(list.row(i).file) == name) {
            list.setEnabled(i, enabled);
            break;
        }
    }
    if (m_window)
        m_window->fillFromList();
    // The reload applies the change; while a script runs, it waits until the tick ends.
    m_runner.CheckScriptStart();
}

int ScriptWindows::count() const
{
    return m_sites.siteCount();
}

Site &ScriptWindows::site(int index) const
{
    return m_sites.site(index);
}

std::unique_ptr<ScriptInstruments> ScriptWindows::instruments(int index) const
{
    // A new instruments object wraps the site's panel on each call, and the caller owns it.
    return std::make_unique<PanelInstruments>(m_sites.panel(index));
}

void ScriptWindows::showRows(const QStringList &fileNames)
{
    m_statusList.clear();
    for (const QString &name : fileNames) {
        auto *item = new QTreeWidgetItem(&m_statusList, {name});
        // All rows start black; the runner's indicatorChanged signals that follow set the real
        // colours.
        item->setIcon(0, m_statusIcon(indicatorKey(ScriptRunner::Indicator::Disabled)));
    }
}

void ScriptWindows::showIndicator(int row, ScriptRunner::Indicator indicator)
{
    // Rows that are not in the status list are ignored.
    if (QTreeWidgetItem *item = m_statusList.topLevelItem(row))
        item->setIcon(0, m_statusIcon(indicatorKey(indicator)));
}
