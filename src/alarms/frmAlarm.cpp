/*
 * Builds and places the always-on-top alarm window. The constructor lays out a heading with a
 * painted picture, a three-column list and a feedback line. These stay current through
 * AlarmCenter's rowsChanged and feedbackChanged signals. present() positions the window only when
 * it comes up hidden, using AlarmWindowPlacement fed with the screen and, when the main window is
 * visible, its frame and command bars. A click on a row either offers to acknowledge the
 * disconnect alarms or calls the viewer action set from outside.
 */
#include "frmAlarm.h"

#include "AlarmCenter.h"
#include "AlarmWindowPlacement.h"
#include "Program.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The alarm picture beside the heading, drawn here so that no art file ships with the program.
QPixmap alarmPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xc0, 0, 0));
    p.setPen(Qt::NoPen);
    // The one-pixel inset keeps the antialiased edge of the circle inside the pixmap; the mark is
    // three quarters of the size, e.g. 21 pixels for 28.
    p.drawEllipse(picture.rect().adjusted(1, 1, -1, -1));
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size * 3 / 4);
    p.setFont(font);
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("!"));
    return picture;
}

QRect onScreen(const QWidget *w)
{
    // Global coordinates let rectangles of widgets with different parents be united.
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The main window's menu bar and toolbars, where the operator's commands are.
QRect commandsOf(const QMainWindow &main)
{
    // Uniting an empty QRect with another yields the other, so a hidden menu bar leaves just the
    // toolbars; with nothing visible the result stays empty.
    QRect commands;
    if (main.menuBar()->isVisible())
        commands = onScreen(main.menuBar());
    for (const QToolBar *bar : main.findChildren<QToolBar *>())
        if (bar->isVisible())
            commands |= onScreen(bar);
    return commands;
}

// The window manager's decoration around a window; none before it has one.
QMargins decorationOf(const QWidget &w)
{
    const QRect inner = w.geometry();
    const QRect outer = w.frameGeometry();
    // Example: a client area at (10,40) inside a frame at (5,10) gives left 5 and top 30.
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

} // namespace

frmAlarm::frmAlarm(Program &program, AlarmCenter &center, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_program(program), m_center(center),
      m_list(new QTreeWidget(this)), m_feedback(new QLabel(this))
{
    setObjectName(QStringLiteral("frmAlarm"));
    setWindowTitle(QStringLiteral("Korvo Alarms"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setPixmap(alarmPicture(28));
    top->addWidget(picture);
    auto *heading = new QLabel(QStringLiteral("The following alarms have been detected by the Korvo-8."), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setStyleSheet(QStringLiteral("color: #b00000"));
    top->addWidget(heading, 1);
    layout->addLayout(top);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("aID"), QStringLiteral("subject"), QStringLiteral("status")});
    m_list->setRootIsDecorated(false);
    m_list->setToolTip(QStringLiteral("Current active alarms."));
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_feedback, 1);
    auto *hide = new QPushButton(QStringLiteral("&Hide"), this);
    hide->setToolTip(QStringLiteral("Hide this window until the next alarm. The alarms stay listed."));
    // Closing only hides the window, since no delete-on-close is set, and closeEvent accepts it.
    connect(hide, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(hide);
    layout->addLayout(bottom);

    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { rowClicked(item); });
    connect(&m_center, &AlarmCenter::rowsChanged, this, &frmAlarm::fillRows);
    connect(&m_center, &AlarmCenter::feedbackChanged, m_feedback, &QLabel::setText);
    // Filled once here, because the signals report only later changes.
    fillRows();
    m_feedback->setText(m_center.feedbackText());
}

void frmAlarm::fillRows()
{
    const QList<AlarmCenter::Row> &rows = m_center.rows();
    // Items are reused and surplus ones trimmed from the end. Example: 5 items and 3 rows delete
    // the last two, then rewrite the other three.
    while (m_list->topLevelItemCount() > rows.size())
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    for (int i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (!item)
            item = new QTreeWidgetItem(m_list);
        item->setText(0, m_center.rowLabel(rows.at(i)));
        item->setText(1, rows.at(i).subject);
        item->setText(2, rows.at(i).status);
    }
    // Only the first two columns are sized; the status column stretches as the last section.
    for (int c = 0; c < 2; ++c)
        m_list->resizeColumnToContents(c);
}

void frmAlarm::present(bool focus)
{
    const bool wasVisible = isVisible();
    // Placement happens only when the window comes from hidden, so a window the operator has moved
    // stays put.
    if (!wasVisible)
        place();
    show();
    raise();
    // Focus is taken only when the window was already visible; a newly shown one is just raised.
    if (focus && wasVisible)
        activateWindow();
}

void frmAlarm::rowClicked(QTreeWidgetItem *item)
{
    const int row = m_list->indexOfTopLevelItem(item);
    // Items and rows share indexes, because fillRows keeps them in step.
    if (row < 0 || row >= m_center.rows().size())
        return;
    // Channels at or above DisconnectChannel are lost lines. Their menu acknowledges all of them
    // at once, and the viewer is not opened.
    if (m_center.rows().at(row).key.channel >= AlarmEmailObj::DisconnectChannel) {
        QMenu menu(this);
        QAction *ack = menu.addAction(QStringLiteral("Acknowledge All Disconnect Alarms"));
        connect(ack, &QAction::triggered, this, [this] { m_center.acknowledgeDisconnects(); });
        menu.exec(QCursor::pos());
        return;
    }
    if (m_viewer)
        m_viewer();
}

void frmAlarm::closeEvent(QCloseEvent *event)
{
    // Closing is hiding: the same window comes back through present(). The operator is told when
    // alarms are still queued.
    if (m_center.viewerOpen())
        emit m_center.viewerRefreshRequested();
    if (!m_center.queue().isEmpty())
        m_program.PrintMsg(QStringLiteral("Main"),
                           QStringLiteral("The alarm window is hidden; it opens again with the next alarm."));
    event->accept();
}

void frmAlarm::place()
{
    // The main window's screen is preferred; without any screen nothing is placed.
    const QScreen *screen = m_mainWindow ? m_mainWindow->screen() : this->screen();
    if (!screen)
        return;
    AlarmWindowPlacement placement;
    placement.available = screen->availableGeometry();
    // Example: a 1080-pixel-high screen wants 216 pixels, and the minimum passed is eight text
    // lines.
    placement.wantedHeight = screen->geometry().height() / 5;
    placement.minimumHeight = fontMetrics().height() * 8;
    QMargins decoration = decorationOf(*this);
    if (m_mainWindow && m_mainWindow->isVisible()) {
        placement.mainFrame = m_mainWindow->frameGeometry();
        placement.mainControls = commandsOf(*m_mainWindow);
        // A window with no decoration yet borrows the main window's as an estimate.
        if (decoration.isNull())
            decoration = decorationOf(*m_mainWindow);
    }
    const QRect frame = placement.frame();
    // move() places the outer frame's corner while resize() sets the inner size, so the decoration
    // is subtracted only from the size.
    move(frame.topLeft());
    resize(frame.size().shrunkBy(decoration));
}
