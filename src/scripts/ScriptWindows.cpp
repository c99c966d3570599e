#include "ScriptWindows.h"

#include "PanelInstruments.h"
#include "SiteDirectory.h"
#include "frmScripts.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

QString indicatorKey(ScriptRunner::Indicator indicator)
{
    switch (indicator) {
    case ScriptRunner::Indicator::Disabled: return QStringLiteral("black");
    case ScriptRunner::Indicator::Idle: return QStringLiteral("red");
    case ScriptRunner::Indicator::Running: return QStringLiteral("green");
    }
    return {};
}

} // namespace

ScriptWindows::ScriptWindows(Program &program, SiteDirectory &sites, SMTPMailer *mailer, QTreeWidget &statusList,
                             std::function<QIcon(const QString &)> statusIcon, QWidget *windowParent)
    : m_program(program), m_sites(sites), m_mailer(mailer), m_statusList(statusList),
      m_statusIcon(std::move(statusIcon)), m_windowParent(windowParent), m_runner(program, *this)
{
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
        m_statusList.setCurrentItem(item);
        statusMenu(m_statusList.indexOfTopLevelItem(item)).popup(m_statusList.viewport()->mapToGlobal(at));
    });
}

ScriptWindows::~ScriptWindows()
{
    m_runner.stop();
    delete m_window;
}

frmScripts &ScriptWindows::scriptsWindow()
{
    if (!m_window)
        m_window = new frmScripts(m_program, m_runner,
                                  [this](int row, const QString &path) {
                                      if (m_openEditor)
                                          m_openEditor(row, path);
                                  },
                                  m_windowParent);
    return *m_window;
}

void ScriptWindows::showScriptsWindow()
{
    frmScripts &window = scriptsWindow();
    window.fillFromList();
    window.show();
    window.raise();
    window.activateWindow();
}

QMenu &ScriptWindows::statusMenu(int row)
{
    if (!m_statusMenu)
        m_statusMenu = new QMenu(&m_statusList);
    m_statusMenu->clear();
    m_statusMenu->addAction(QStringLiteral("View Scripts List"), this, &ScriptWindows::showScriptsWindow);
    m_statusMenu->addSeparator();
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
        if (ScriptList::fileName(list.row(i).file) == name) {
            list.setEnabled(i, enabled);
            break;
        }
    }
    if (m_window)
        m_window->fillFromList();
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
    return std::make_unique<PanelInstruments>(m_sites.panel(index));
}

void ScriptWindows::showRows(const QStringList &fileNames)
{
    m_statusList.clear();
    for (const QString &name : fileNames) {
        auto *item = new QTreeWidgetItem(&m_statusList, {name});
        item->setIcon(0, m_statusIcon(indicatorKey(ScriptRunner::Indicator::Disabled)));
    }
}

void ScriptWindows::showIndicator(int row, ScriptRunner::Indicator indicator)
{
    if (QTreeWidgetItem *item = m_statusList.topLevelItem(row))
        item->setIcon(0, m_statusIcon(indicatorKey(indicator)));
}
