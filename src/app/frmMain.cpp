/*
 * The main window: a toolbar, a status bar, and a column with the sites' MDI area above the log
 * panel. Toolbar and status-bar signals are passed on or handled here, and the message log's
 * status text is mirrored into the status bar. A user's close never closes the window directly: it
 * emits closeRequested. Only unload() lets the window actually close.
 */
#include "frmMain.h"

#include "LogPanel.h"
#include "MainCaption.h"
#include "MainStatusBar.h"
#include "MainToolBar.h"
#include "MessageLogView.h"
#include "PopupDisplay.h"
#include "Program.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

frmMain::frmMain(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program), m_imgStatus(ImageList::status()), m_toolBar(new MainToolBar(this)),
      m_statusBar(new MainStatusBar(program.clock(), this)), m_mdiArea(new QMdiArea(this)),
      m_picLogContainer(new LogPanel(program.messageLog(), this)), m_mnuLog(new QMenu(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(MainCaption::initial());
    setWindowIcon(QIcon(ImageList::programIcon(32)));

    addToolBar(Qt::TopToolBarArea, m_toolBar);
    setStatusBar(m_statusBar);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Stretch 1 gives the MDI area all spare height, while the log panel keeps its own size.
    column->addWidget(m_mdiArea, 1);
    column->addWidget(m_picLogContainer);
    setCentralWidget(central);

    m_mnuLog->setObjectName(QStringLiteral("mnuLog"));
    m_mnuLog->addAction(QStringLiteral("Clear"), this, [this] { m_program.messageLog().clear(); });
    m_mnuLog->addAction(QStringLiteral("Hide"), m_picLogContainer, &QWidget::hide);
    MessageLogView *lstlog = messageList();
    lstlog->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is mapped from the list's viewport to screen coordinates, so the menu
    // opens where the user clicked.
    connect(lstlog, &QWidget::customContextMenuRequested, this, [this, lstlog](const QPoint &at) {
        PopupDisplay::show(m_program, *m_mnuLog, lstlog->viewport()->mapToGlobal(at));
    });

    connect(m_toolBar, &MainToolBar::commandTriggered, this, &frmMain::commandTriggered);
    connect(m_toolBar, &MainToolBar::connectEntriesEnabled, this, &frmMain::connectEntriesEnabled);
    connect(m_statusBar, &MainStatusBar::logPanelDoubleClicked, this, &frmMain::toggleLogContainer);
    connect(&program.messageLog(), &MessageLog::statusTextChanged, m_statusBar, &MainStatusBar::setLogText);
    // The signal reports only later changes, so the current text is copied once here.
    m_statusBar->setLogText(program.messageLog().statusText());

    setMinimumSize(MinimumWidth, MinimumHeight);
    placeOnScreen();
}

MessageLogView *frmMain::messageList() const
{
    return m_picLogContainer->messageList();
}

QTreeWidget *frmMain::scriptsList() const
{
    return m_picLogContainer->scriptsList();
}

QWidget *frmMain::logContainer() const
{
    return m_picLogContainer;
}

void frmMain::placeOnScreen()
{
    const QScreen *s = screen();
    // Without a screen the window keeps its default position and size.
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // A tenth margin is left on each side. For example, a 1920x1080 area at 0,0 gives the position
    // 192,108 and the size 1536x864.
    move(area.x() + area.width() / 10, area.y() + area.height() / 10);
    resize(area.width() * 8 / 10, area.height() * 8 / 10);
}

void frmMain::updateConnectButton(bool showDisconnect)
{
    m_toolBar->showConnectButton(showDisconnect);
}

void frmMain::ShowProgressBar(int remaining, int total)
{
    m_statusBar->ShowProgressBar(remaining, total);
}

void frmMain::setUserName(const QString &name)
{
    m_statusBar->setUserName(name);
}

void frmMain::setWorkspaceCaption(const QString &workspacePath)
{
    setWindowTitle(MainCaption::forWorkspace(workspacePath));
}

void frmMain::releaseSizeLimits()
{
    // Lifts the MinimumWidth x MinimumHeight limit set in the constructor.
    setMinimumSize(0, 0);
}

void frmMain::toggleLogContainer()
{
    // The vertical layout gives the freed height to the sites area and takes it back.
    m_picLogContainer->setHidden(!m_picLogContainer->isHidden());
}

void frmMain::unload()
{
    // Set before close() so that closeEvent accepts this close instead of turning it into another
    // close request.
    m_unloading = true;
    close();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_unloading) {
        event->accept();
        return;
    }
    // Any other close is the user's request: hold the window until the sites have stopped.
    event->ignore();
    // While a save is reported as running, the request is dropped and nothing is emitted, so the
    // user must close again later.
    if (m_saveInProgress && m_saveInProgress())
        return;
    releaseSizeLimits();
    emit closeRequested();
}
