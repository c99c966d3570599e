/*
 * Shows a frameless tool window holding the sorted completion entries, which the editor fills
 * once, positions with dropAt and moves through with select and step. Key presses on the list are
 * swallowed and passed on through keyPressed, so the editor's own key handling decides what each
 * key does. A click on an entry emits commandChosen.
 */
#include "frmScriptEditorSub.h"

#include "ScriptCompletion.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

// These window flags and WA_ShowWithoutActivating together let the list appear and be raised while
// the keyboard focus stays in the script text.
frmScriptEditorSub::frmScriptEditorSub(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmScriptEditorSub"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lstCommands = new QListWidget;
    lstCommands->addItems(korvo::ScriptCompletion::commandListEntries());
    QPalette colours = lstCommands->palette();
    // Taking the tooltip colours makes the list look like a popup rather than an ordinary list.
    colours.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    colours.setColor(QPalette::Text, palette().color(QPalette::ToolTipText));
    lstCommands->setPalette(colours);
    lstCommands->setCurrentRow(0);
    lstCommands->installEventFilter(this);
    layout->addWidget(lstCommands);
    // The window is 30 pixels wider than the widest entry and tall enough for twelve rows.
    resize(lstCommands->sizeHintForColumn(0) + 30, 12 * lstCommands->sizeHintForRow(0));
    connect(lstCommands, &QListWidget::itemClicked, this, &frmScriptEditorSub::commandChosen);
}

QString frmScriptEditorSub::selectedCommand() const
{
    const QListWidgetItem *item = lstCommands->currentItem();
    return item ? item->text() : QString();
}

void frmScriptEditorSub::select(int row)
{
    if (row >= 0 && row < lstCommands->count()) {
        lstCommands->setCurrentRow(row);
        // Scrolling the chosen entry to the top keeps the match for the typed word in view with
        // the entries after it below.
        lstCommands->scrollToItem(lstCommands->currentItem(), QAbstractItemView::PositionAtTop);
    }
}

void frmScriptEditorSub::step(int by)
{
    // The row is clamped at both ends, so stepping -1 from row 0 stays on 0. On an empty list the
    // bound yields 0, which select rejects, so nothing happens.
    select(qBound(0, lstCommands->currentRow() + by, lstCommands->count() - 1));
}

void frmScriptEditorSub::dropAt(const QPoint &globalTopLeft)
{
    move(globalTopLeft);
    show();
    raise();
}

bool frmScriptEditorSub::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the list from acting on arrows or letters itself, so every key press
    // reaches the editor only through the signal.
    if (watched == lstCommands && event->type() == QEvent::KeyPress) {
        emit keyPressed(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
