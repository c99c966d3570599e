/*
 * Shows the script runner's list in a five-column table whose rows match the list row for row.
 * Every change goes to the list first, and then showRow rebuilds that row's cells from the list.
 * m_filling mutes the itemChanged handler while cells are rebuilt. Ticking ON, and hiding the
 * window, ask the runner to check which scripts should start. Editing goes through the openEditor
 * callback that the owner supplies.
 */
#include "frmScripts.h"

#include "Dialogs.h"
#include "FileDialogKind.h"
#include "ListCellEditor.h"
#include "Program.h"
#include "ScriptRunner.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// openEditor receives the row and the file path. The New button passes -1 and an empty path.
frmScripts::frmScripts(Program &program, ScriptRunner &runner, std::function<void(int, const QString &)> openEditor,
                       QWidget *parent)
    : QWidget(parent, Qt::Window), m_program(program), m_runner(runner), m_openEditor(std::move(openEditor))
{
    setObjectName(QStringLiteral("frmScripts"));
    setWindowTitle(Caption);
    lstScripts = new QTableWidget(0, 5, this);
    lstScripts->setObjectName(QStringLiteral("lstScripts"));
    lstScripts->setHorizontalHeaderLabels(
        {QStringLiteral("ON"), QStringLiteral("Script"), QStringLiteral("Interval"), QString(), QString()});
    lstScripts->verticalHeader()->hide();
    lstScripts->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstScripts->setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell is edited in place. The interval column is edited through the txtInterval overlay on
    // column 2, and the ON column through its check box.
    lstScripts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstScripts->horizontalHeader()->setSectionResizeMode(ColScript, QHeaderView::Stretch);
    lstScripts->setContextMenuPolicy(Qt::CustomContextMenu);
    txtInterval = new ListCellEditor(*lstScripts, 2);
    txtInterval->setToolTip(QStringLiteral("Interval in 5 second increments"));
    cmdNew = new QPushButton(QStringLiteral("New Script File"), this);
    cmdHide = new QPushButton(QStringLiteral("Hide"), this);
    mnuRows = new QMenu(this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdNew);
    buttons->addStretch();
    buttons->addWidget(cmdHide);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstScripts);
    layout->addLayout(buttons);
    resize(640, 300);

    connect(cmdNew, &QPushButton::clicked, this, [this] { m_openEditor(-1, QString()); });
    connect(cmdHide, &QPushButton::clicked, this, &frmScripts::hideAndReload);
    connect(lstScripts, &QTableWidget::cellClicked, this, &frmScripts::clickCell);
    connect(lstScripts, &QWidget::customContextMenuRequested, this, &frmScripts::showRowMenu);
    // Setting the check state in showRow also emits itemChanged, so without the m_filling test
    // every refill would write back to the runner and restart its check.
    connect(lstScripts, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() != ColOn)
            return;
        m_runner.list().setEnabled(item->row(), item->checkState() == Qt::Checked);
        m_runner.CheckScriptStart();
    });
    connect(txtInterval, &ListCellEditor::entered, this, [this] { acceptInterval(txtInterval->text()); });
    connect(txtInterval, &ListCellEditor::cancelled, txtInterval, &ListCellEditor::close);
    // A row the runner disabled (its file went missing) shows unticked.
    connect(&m_runner, &ScriptRunner::rowDisabled, this, &frmScripts::showRow);
    fillFromList();
}

void frmScripts::fillFromList()
{
    // The row count is set before the rows are filled, because showRow ignores rows beyond the
    // table's current count.
    lstScripts->setRowCount(m_runner.list().count());
    for (int i = 0; i < m_runner.list().count(); ++i)
        showRow(i);
}

void frmScripts::showRow(int row)
{
    if (row < 0 || row >= lstScripts->rowCount() || !m_runner.list().contains(row))
        return;
    m_filling = true;
    const ScriptList::Row &r = m_runner.list().row(row);
    // Each call builds fresh read-only items for every column of the row. Only ON is then made
    // checkable.
    const auto cell = [&](int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        lstScripts->setItem(row, column, item);
        return item;
    };
    QTableWidgetItem *on = cell(ColOn, QString());
    on->setFlags(on->flags() | Qt::ItemIsUserCheckable);
    on->setCheckState(r.enabled ? Qt::Checked : Qt::Unchecked);
    cell(ColScript, r.file);
    cell(ColInterval, QString::number(r.interval));
    cell(ColBrowse, QStringLiteral("Browse..."));
    cell(ColEdit, QStringLiteral("Edit..."));
    m_filling = false;
}

void frmScripts::addNewEntry()
{
    // The new list row is appended at the end, so the table grows by one and shows its last row.
    m_runner.list().add();
    lstScripts->setRowCount(m_runner.list().count());
    showRow(m_runner.list().count() - 1);
}

void frmScripts::removeRow(int row)
{
    if (!m_runner.list().contains(row))
        return;
    // The row is removed at the same index from the list and then from the table, which keeps the
    // two aligned.
    m_runner.list().remove(row);
    lstScripts->removeRow(row);
}

void frmScripts::setFileOfRow(int row, const QString &path)
{
    if (!m_runner.list().contains(row))
        return;
    m_runner.list().setFile(row, path);
    showRow(row);
}

void frmScripts::clickCell(int row, int column)
{
    // An interval still being typed is committed and its editor closed before any other cell acts,
    // so the typed value is not lost.
    if (txtInterval->isOpen())
        acceptInterval(txtInterval->text());
    if (!m_runner.list().contains(row))
        return;
    switch (column) {
    case ColScript:
    // A click on the file name itself also opens the file chooser.
    case ColBrowse: browse(row); break;
    case ColInterval: txtInterval->open(row, column); break;
    case ColEdit: edit(row); break;
    default: break;
    }
}

void frmScripts::browse(int row)
{
    const FileDialogKind kind = FileDialogKind::forOpen(FileDialogKind::Script, m_program);
    const QString path = m_program.dialogs().openFileName(
        {kind.title, kind.filter, kind.fileName, kind.defaultExtension, kind.filterIndex, kind.folder});
    // An empty path means the dialog was cancelled, and the row keeps its file.
    if (!path.isEmpty())
        setFileOfRow(row, path);
}

void frmScripts::edit(int row)
{
    const QString path = m_runner.list().row(row).file;
    // isFile is false for an empty path, a missing file or a folder. Each of these opens a new
    // script tied to the row.
    if (QFileInfo(path).isFile()) {
        m_openEditor(row, path);
        return;
    }
    m_program.dialogs().message(
        QStringLiteral("No valid script file defined for edit.  New script file will be loaded in the editor."),
        Caption, Dialogs::Icon::Information);
    m_openEditor(row, QString());
}

bool frmScripts::acceptInterval(const QString &text)
{
    // The row is read from the overlay before it closes.
    const int row = txtInterval->row();
    txtInterval->close();
    bool number = false;
    const int value = text.trimmed().toInt(&number);
    // "abc" gives a message and leaves the interval unchanged. Any number, including one outside
    // the range, still reaches setInterval after the message.
    const bool inRange = number && value >= 0 && value <= ScriptList::MaxInterval;
    if (!inRange)
        m_program.dialogs().message(QStringLiteral("Interval must be a positive number below or equal to 60"),
                                    Caption, Dialogs::Icon::Exclamation);
    // Text that is no number at all leaves the interval as it was.
    if (number)
        m_runner.list().setInterval(row, value);
    // The row is redrawn from whatever the list now holds, so the table shows the stored value.
    showRow(row);
    return inRange;
}

void frmScripts::hideAndReload()
{
    if (txtInterval->isOpen())
        acceptInterval(txtInterval->text());
    hide();
    // Placeholder rows may vanish from the list, so the whole table is rebuilt rather than
    // patched.
    m_runner.list().removePlaceholders();
    fillFromList();
    m_runner.CheckScriptStart();
}

void frmScripts::showRowMenu(const QPoint &at)
{
    // rowAt gives -1 below the last row. Then nothing is selected, and only "Add New Entry" can
    // act.
    const int row = lstScripts->rowAt(at.y());
    if (row >= 0)
        lstScripts->selectRow(row);
    mnuRows->clear();
    mnuRows->addAction(QStringLiteral("Add New Entry"), this, &frmScripts::addNewEntry);
    // The lambda keeps the row found when the menu opened, not the selection at the time of the
    // click.
    QAction *remove = mnuRows->addAction(QStringLiteral("Remove Selected"), this, [this, row] { removeRow(row); });
    remove->setEnabled(row >= 0 && !m_runner.list().row(row).file.isEmpty());
    // For a table, customContextMenuRequested gives viewport coordinates, so the point is mapped
    // from the viewport.
    mnuRows->popup(lstScripts->viewport()->mapToGlobal(at));
}

void frmScripts::closeEvent(QCloseEvent *event)
{
    // The title bar's close only hides the list; the program's end closes it for good.
    event->ignore();
    // Hiding here also commits an open interval, drops placeholders and rechecks the runner, just
    // as the Hide button does.
    hideAndReload();
}
