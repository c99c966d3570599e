/*
 * Lays out the viewer window for one AlarmViewer: a new list and a saved list, each with its
 * buttons beneath it, and a bottom row with remove-all, info text, refresh and close. All content
 * comes from the viewer, and its changed signal rebuilds both lists. Each button passes its mode,
 * with the current row of the matching list, to ProcessAlarms. The window is deleted on close
 * after it tells the viewer.
 */
#include "frmViewAlarms.h"

#include "AlarmStack.h"
#include "AlarmViewer.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmViewAlarms::frmViewAlarms(AlarmViewer &viewer, QWidget *parent)
    : QWidget(parent, Qt::Window), m_viewer(viewer), m_refresh(new QPushButton(QStringLiteral("Refresh"), this)),
      m_info(new QLabel(this))
{
    setObjectName(QStringLiteral("frmViewAlarms"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    const QString frames[2] = {NewFrame, SavedFrame};
    const QString tips[2] = {QStringLiteral("Current active alarms."), QStringLiteral("Removed non-active alarms.")};
    m_buttons[AlarmViewer::SaveSelected] = new QPushButton(QStringLiteral("Save Selected"), this);
    m_buttons[AlarmViewer::RemoveSelectedNew] = new QPushButton(QStringLiteral("Remove Selected"), this);
    m_buttons[AlarmViewer::SaveAll] = new QPushButton(QStringLiteral("Save ALL"), this);
    m_buttons[AlarmViewer::RemoveSelectedSaved] = new QPushButton(QStringLiteral("Remove Selected"), this);
    m_buttons[AlarmViewer::RemoveAll] = new QPushButton(QStringLiteral("Remove ALL Alarms (New and Saved)"), this);
    // Entry 0 holds the new list's buttons and entry 1 the saved list's; RemoveAll sits in the
    // bottom row instead.
    const QList<QList<int>> buttonsUnder = {{AlarmViewer::SaveSelected, AlarmViewer::RemoveSelectedNew, AlarmViewer::SaveAll},
                                            {AlarmViewer::RemoveSelectedSaved}};
    auto *lists = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        m_frames[i] = new QGroupBox(frames[i], this);
        auto *inner = new QVBoxLayout(m_frames[i]);
        m_lists[i] = new QTreeWidget(m_frames[i]);
        m_lists[i]->setHeaderLabels({QStringLiteral("Indexes"), QStringLiteral("channel"), QStringLiteral("type")});
        m_lists[i]->setRootIsDecorated(false);
        m_lists[i]->setToolTip(tips[i]);
        inner->addWidget(m_lists[i], 1);
        auto *row = new QHBoxLayout;
        for (int mode : buttonsUnder[i])
            row->addWidget(m_buttons[mode]);
        row->addStretch();
        inner->addLayout(row);
        lists->addWidget(m_frames[i]);
    }
    layout->addLayout(lists, 1);
    m_refresh->setToolTip(QStringLiteral("Update alarm information with most recent data from the device"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_buttons[AlarmViewer::RemoveAll]);
    bottom->addWidget(m_info, 1);
    bottom->addWidget(m_refresh);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(760, 420);

    // Modes 0 to 4 are the five m_buttons indexes filled above; each click passes its own mode.
    for (int mode = 0; mode < 5; ++mode)
        connect(m_buttons[mode], &QPushButton::clicked, this, [this, mode] { process(mode); });
    connect(m_refresh, &QPushButton::clicked, &m_viewer, &AlarmViewer::refresh);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_viewer, &AlarmViewer::changed, this, &frmViewAlarms::showViewer);
    // The buttons are enabled once, here, from mayChange().
    for (QPushButton *b : m_buttons)
        b->setEnabled(m_viewer.mayChange());
    showViewer();
}

void frmViewAlarms::showViewer()
{
    setWindowTitle(m_viewer.caption());
    m_info->setText(m_viewer.info());
    fillList(0, m_viewer.newStack());
    fillList(1, m_viewer.savedStack());
}

void frmViewAlarms::fillList(int which, const AlarmStack &stack)
{
    QTreeWidget *list = m_lists[which];
    // The selected row is restored after the rebuild if the list is still long enough, e.g. row 4
    // only when five or more items come back.
    const int selected = list->currentIndex().row();
    list->clear();
    for (const AlarmEntry &e : stack.entries) {
        // Entries without alarm numbers are not listed.
        if (e.alarmNumbers.isEmpty())
            continue;
        // The channel is shown one-based, and the entry's kind is kept in UserRole of the first
        // column.
        auto *item = new QTreeWidgetItem(list, {e.alarmNumbers, QString::number(e.channel + 1), e.description});
        item->setData(0, Qt::UserRole, e.kind);
    }
    if (selected >= 0 && selected < list->topLevelItemCount())
        list->setCurrentItem(list->topLevelItem(selected));
    // The title shows stack.count, not the number of listed rows.
    m_frames[which]->setTitle((which == 0 ? NewFrame : SavedFrame) + QStringLiteral(" [%1]").arg(stack.count));
    for (int c = 0; c < 3; ++c)
        list->resizeColumnToContents(c);
}

void frmViewAlarms::process(int mode)
{
    // Only RemoveSelectedSaved acts on the saved list; the other modes take the new list's row,
    // which is -1 when nothing is selected.
    const QTreeWidget *list = mode == AlarmViewer::RemoveSelectedSaved ? m_lists[1] : m_lists[0];
    m_viewer.ProcessAlarms(mode, list->currentIndex().row());
}

void frmViewAlarms::closeEvent(QCloseEvent *event)
{
    // The viewer is told before the window, deleted on close, goes away.
    m_viewer.close();
    event->accept();
}
