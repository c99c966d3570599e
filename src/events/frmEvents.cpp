/*
 * Shows the site's event records as two parallel grids with one row per record: events (check,
 * type, duration, period, date) and action sequences. Clicking a cell opens an overlay editor
 * (type list, count frame, date frame or sequence box); each editor writes text back into the grid
 * row, and row() and setRow() convert between grid items and EventRow. The site's records change
 * only in LoadEventsData, which normalises and shows them, and SaveEverything, which converts rows
 * back through EventGrid. One eventFilter drives the keys of every editor, m_editRow and m_cellRow
 * hold the rows being edited, and m_rememberedStep ties cell-box selections to the steps that
 * frmEventSub returns through stepChosen.
 */
#include "frmEvents.h"

#include "Clock.h"
#include "Dialogs.h"
#include "EventSteps.h"
#include "FieldsEnabled.h"
#include "FileDialogKind.h"
#include "Program.h"
#include "Site.h"
#include "SiteExport.h"
#include "Twips.h"
#include "frmEventSub.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shown by mayChange whenever the site's access level is below 2.
const QString AccessText = QStringLiteral("Invalid user access level.  Please contact an admin.");

// The grid is flat, allows multi-row selection and never edits in place; the window lays its own
// editors over the cells instead.
QTreeWidget *makeGrid(QWidget *parent, const QString &name, const QStringList &captions, const QString &tip)
{
    auto *grid = new QTreeWidget(parent);
    grid->setObjectName(name);
    grid->setToolTip(tip);
    grid->setHeaderLabels(captions);
    grid->setRootIsDecorated(false);
    grid->setUniformRowHeights(true);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAllColumnsShowFocus(true);
    return grid;
}

} // namespace

// The order matters: the grids are built before LoadEventsData, because setRow writes into rows
// that must already exist, and the snapshot is taken last.
frmEvents::frmEvents(Program &program, Site &site, Actions actions, QWidget *parent)
    : QWidget(parent, Qt::Window), m_program(program), m_site(site), m_actions(std::move(actions)),
      m_transfer(program, site, this)
{
    setObjectName(QStringLiteral("frmEvents"));
    setWindowTitle(QStringLiteral("Event Scheduler"));
    buildWindow();
    buildEditors();
    eventSub = new frmEventSub(this);
    eventSub->setExpansionCount(site.CurExpanNum());
    eventSub->hide();
    connect(eventSub, &frmEventSub::stepChosen, this, &frmEvents::stepChosen);
    // Escape in the action editor gives the keyboard back to the cell box only while that box is
    // still open.
    connect(eventSub, &frmEventSub::cancelled, this, [this] {
        if (txtCell->isVisible())
            focusCellBox();
    });
    // The transfer reports (total, remaining), and showProgress is called with the two values
    // swapped into (remaining, total).
    connect(&m_transfer, &EventTransfer::progressChanged, this, [this](int total, int remaining) {
        if (m_actions.showProgress)
            m_actions.showProgress(remaining, total);
    });
    LoadEventsData();
    resize(Twips::toPixels(10905), Twips::toPixels(8415));
    setMinimumSize(Twips::toPixels(6735), Twips::toPixels(4500));
    // Taken only after LoadEventsData has filled the grids and rewritten each record's TimeDate.
    m_transfer.takeSnapshot();
}

frmEvents::~frmEvents() = default;

// Both grids get exactly EventRecords::Count rows in the same order, so row i of either grid is
// record i. row(), setRow(), mirrorSelection and every other index-based call depend on this
// pairing.
void frmEvents::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    auto *menus = new QMenuBar(this);
    QMenu *file = menus->addMenu(QStringLiteral("&File"));
    mnuImport = file->addAction(QStringLiteral("Import Events"), this, &frmEvents::ImportEvents);
    mnuExport = file->addAction(QStringLiteral("Export Events"), this, &frmEvents::ExportEvents);
    layout->setMenuBar(menus);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(lblInfo);

    auto *grids = new QHBoxLayout;
    lstEvents = makeGrid(this, QStringLiteral("lstEvents"),
                         {QStringLiteral("Event #"), QStringLiteral("Event Type"), QStringLiteral("Duration"),
                          QStringLiteral("Period"), QStringLiteral("Date/Time")},
                         QStringLiteral("List of available events"));
    lstActionsEN = makeGrid(this, QStringLiteral("lstActionsEN"), {QStringLiteral("Action #"), QStringLiteral("Action Sequence")},
                            QStringLiteral("list of corresponding event actions"));
    // Rows are created only here and are never added or removed later.
    for (int i = 0; i < EventRecords::Count; ++i) {
        auto *e = new QTreeWidgetItem(lstEvents, {EventGrid::eventNumber(i)});
        // Setting an explicit Unchecked state is what makes the check box show in the number
        // column.
        e->setCheckState(ColNumber, Qt::Unchecked);
        new QTreeWidgetItem(lstActionsEN, {EventGrid::eventNumber(i)});
    }
    lstEvents->header()->resizeSection(ColNumber, 58);
    lstEvents->header()->resizeSection(ColType, 76);
    lstEvents->header()->resizeSection(ColDuration, 66);
    lstEvents->header()->resizeSection(ColPeriod, 66);
    lstActionsEN->header()->resizeSection(ColActionNumber, 65);
    grids->addWidget(lstEvents, 3);
    grids->addWidget(lstActionsEN, 2);
    layout->addLayout(grids, 1);

    auto *buttons = new QHBoxLayout;
    cmdDownload = new QPushButton(QStringLiteral("Download"), this);
    cmdDownload->setToolTip(QStringLiteral("Download current event list from the device"));
    cmdUpload = new QPushButton(QStringLiteral("Upload"), this);
    cmdUpload->setToolTip(QStringLiteral("Upload this event list to the device."));
    cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(cmdDownload);
    buttons->addWidget(cmdUpload);
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    // The upload menu pops up under cmdUpload; showUploadMenu decides whether the factory-defaults
    // entry and its separator are visible.
    mnuUpload = new QMenu(this);
    mnuUploadAll = mnuUpload->addAction(QStringLiteral("Upload Entire Grid"), this,
                                        [this] { UploadEvents(EventTransfer::Upload::EntireGrid); });
    mnuUploadChanges = mnuUpload->addAction(QStringLiteral("Upload Changes Only"), this,
                                            [this] { UploadEvents(EventTransfer::Upload::ChangesOnly); });
    QAction *separator = mnuUpload->addSeparator();
    mnuUploadFactory = mnuUpload->addAction(QStringLiteral("Upload Factory Defaults"), this,
                                            [this] { UploadEvents(EventTransfer::Upload::FactoryDefaults); });
    separator->setObjectName(QStringLiteral("factorySeparator"));

    connect(cmdDownload, &QPushButton::clicked, this, &frmEvents::Download);
    connect(cmdUpload, &QPushButton::clicked, this, &frmEvents::uploadPressed);
    // The bool from SaveEverything is dropped here; failures are already reported by its own
    // message.
    connect(cmdSave, &QPushButton::clicked, this, [this] { SaveEverything(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // indexOfTopLevelItem gives the record index directly, because every row is top-level.
    connect(lstEvents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
        editEventCell(lstEvents->indexOfTopLevelItem(item), column);
    });
    // Only the sequence column opens the cell box; a click on the action number just selects the
    // row.
    connect(lstActionsEN, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
        if (column == ColSequence)
            editActionCell(lstActionsEN->indexOfTopLevelItem(item));
    });
    // Selecting rows in one grid selects the same rows in the other; m_mirroring stops the second
    // grid's change from echoing back.
    connect(lstEvents, &QTreeWidget::itemSelectionChanged, this, [this] { mirrorSelection(lstEvents, lstActionsEN); });
    connect(lstActionsEN, &QTreeWidget::itemSelectionChanged, this, [this] { mirrorSelection(lstActionsEN, lstEvents); });
    lstEvents->installEventFilter(this);
    lstActionsEN->installEventFilter(this);
    // The viewport filter sees mouse presses in the action grid, so an open cell box is committed
    // before the click moves elsewhere.
    lstActionsEN->viewport()->installEventFilter(this);
}

// Creates the four overlay editors, each hidden until editEventCell or editActionCell places it,
// and routes their keys through this window's eventFilter.
void frmEvents::buildEditors()
{
    // The type list and the count editor sit in the grid's viewport, so they scroll with their
    // row. The grid stays enabled while they are open: disabling it would disable them too.
    QWidget *over = lstEvents->viewport();
    cmbEventType = new QComboBox(over);
    cmbEventType->setObjectName(QStringLiteral("cmbEventType"));
    cmbEventType->addItems(EventRecords::eventTypeNames());
    cmbEventType->hide();
    cmbEventType->installEventFilter(this);
    // activated fires only on a user pick, not on the setCurrentIndex call in editEventCell, so
    // merely opening the list leaves the row unchanged.
    connect(cmbEventType, &QComboBox::activated, this, [this] { typeChosen(); });

    fraCount = new QFrame(over);
    fraCount->setObjectName(QStringLiteral("fraCount"));
    fraCount->setAutoFillBackground(true);
    auto *count = new QHBoxLayout(fraCount);
    count->setContentsMargins(0, 0, 0, 0);
    count->setSpacing(1);
    txtValue = new QLineEdit(fraCount);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    // Only digits stay in the box; the count the unit can hold is checked on Update.
    txtValue->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), txtValue));
    cmbRepUnit = new QComboBox(fraCount);
    cmbRepUnit->setObjectName(QStringLiteral("cmbRepUnit"));
    // setCurrentText on this non-editable list changes the choice only when a matching item
    // exists, so EventGrid::unitOfCell must return one of these names.
    cmbRepUnit->addItems({QStringLiteral("Mins"), QStringLiteral("Hours"), QStringLiteral("Days"), QStringLiteral("Months")});
    cmdUpdateCount = new QPushButton(QStringLiteral("Update"), fraCount);
    cmdUpdateCount->setToolTip(QStringLiteral("Update selected event"));
    count->addWidget(txtValue, 1);
    count->addWidget(cmbRepUnit, 1);
    count->addWidget(cmdUpdateCount);
    fraCount->hide();
    txtValue->installEventFilter(this);
    cmbRepUnit->installEventFilter(this);
    connect(cmdUpdateCount, &QPushButton::clicked, this, &frmEvents::updateCount);

    // The date frame is a child of the window rather than the viewport, so it can extend past the
    // grid; editEventCell places it in window coordinates and raises it.
    fraDate = new QFrame(this);
    fraDate->setObjectName(QStringLiteral("fraDate"));
    fraDate->setFrameShape(QFrame::Box);
    fraDate->setAutoFillBackground(true);
    auto *date = new QVBoxLayout(fraDate);
    calDate = new QCalendarWidget(fraDate);
    calDate->setToolTip(QStringLiteral("Click to select date"));
    // The calendar only offers days between the first and last starts EventRecords allows;
    // acceptDate still checks the exact time with startFits.
    calDate->setDateRange(EventRecords::firstStart().date(), EventRecords::lastStart().date());
    date->addWidget(calDate);
    auto *time = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        txtTime[i] = new QLineEdit(fraDate);
        txtTime[i]->setObjectName(QStringLiteral("txtTime%1").arg(i));
        txtTime[i]->setToolTip(i == 0 ? QStringLiteral("Hour") : QStringLiteral("Minutes"));
        txtTime[i]->setMaximumWidth(40);
        txtTime[i]->installEventFilter(this);
        // timeEdited clamps the value while it is typed, and editingFinished then pads it to two
        // digits, so "7" becomes "07" and an empty box becomes "00".
        connect(txtTime[i], &QLineEdit::textEdited, this, [this, i] { timeEdited(i); });
        connect(txtTime[i], &QLineEdit::editingFinished, this, [this, i] {
            txtTime[i]->setText(QStringLiteral("%1").arg(txtTime[i]->text().toInt(), 2, 10, QLatin1Char('0')));
        });
        time->addWidget(txtTime[i]);
        if (i == 0)
            time->addWidget(new QLabel(QStringLiteral(":"), fraDate));
    }
    chkRepeat = new QCheckBox(QStringLiteral("Repeat annually"), fraDate);
    chkRepeat->setToolTip(QStringLiteral("Check here if this event is to repeat every year at selected date/time"));
    cmdDateOK = new QPushButton(QStringLiteral("OK"), fraDate);
    time->addWidget(chkRepeat);
    time->addStretch(1);
    time->addWidget(cmdDateOK);
    date->addLayout(time);
    fraDate->adjustSize();
    fraDate->hide();
    fraDate->installEventFilter(this);
    connect(cmdDateOK, &QPushButton::clicked, this, &frmEvents::acceptDate);

    // The cell box lives in the action grid's viewport, so rectangles from cellRect apply to it
    // without any mapping.
    txtCell = new QLineEdit(lstActionsEN->viewport());
    txtCell->setObjectName(QStringLiteral("txtCell"));
    txtCell->hide();
    txtCell->installEventFilter(this);
}

// Gate for saving and uploading: level 2 and above may change; below that the user gets AccessText
// and nothing happens.
bool frmEvents::mayChange()
{
    if (m_site.accessLevel() >= 2)
        return true;
    m_program.dialogs().message(AccessText, windowTitle(), Dialogs::Icon::Critical);
    return false;
}

// Reads record index from both grids into one EventRow. Precondition: index is within 0..Count-1,
// because topLevelItem returns null outside that range and the items are used unchecked.
EventRow frmEvents::row(int index) const
{
    const QTreeWidgetItem *e = lstEvents->topLevelItem(index);
    const QTreeWidgetItem *a = lstActionsEN->topLevelItem(index);
    EventRow r;
    r.checked = e->checkState(ColNumber) == Qt::Checked;
    r.type = e->text(ColType);
    r.duration = e->text(ColDuration);
    r.period = e->text(ColPeriod);
    r.date = e->text(ColDate);
    r.actions = a->text(ColSequence);
    return r;
}

// Writes every event column and then the sequence, going through setSequence so the tooltip
// follows the text.
void frmEvents::setRow(int index, const EventRow &r)
{
    QTreeWidgetItem *e = lstEvents->topLevelItem(index);
    e->setCheckState(ColNumber, r.checked ? Qt::Checked : Qt::Unchecked);
    e->setText(ColType, r.type);
    e->setText(ColDuration, r.duration);
    e->setText(ColPeriod, r.period);
    e->setText(ColDate, r.date);
    setSequence(index, r.actions);
}

void frmEvents::setSequence(int index, const QString &text)
{
    QTreeWidgetItem *a = lstActionsEN->topLevelItem(index);
    a->setText(ColSequence, text);
    // A long sequence is cut off in its cell; the tip shows it whole.
    a->setToolTip(ColSequence, text);
}

// Loading changes the stored records: each TimeDate is first replaced by EventRecords::startOf,
// and the grid row is derived from that result. Runs at construction and after a successful
// import.
void frmEvents::LoadEventsData()
{
    EventList &events = m_site.seeprom().Events;
    for (int i = 0; i < EventRecords::Count; ++i) {
        UnitEvent &event = events[size_t(i)];
        event.TimeDate = EventRecords::startOf(event);
        setRow(i, EventGrid::rowOf(event));
    }
}

// Converts each row back into its record. A row that fails to convert leaves its record untouched
// and adds a line naming the event and the error. saveWorkspace runs even when some rows failed,
// so the valid rows are kept. If only event 3 fails, every other record is updated and saved, the
// message lists event 3, and the result is false.
bool frmEvents::SaveEverything()
{
    if (!mayChange())
        return false;
    QStringList problems;
    for (int i = 0; i < EventRecords::Count; ++i) {
        UnitEvent &record = m_site.seeprom().Events[size_t(i)];
        QString error;
        const auto event = EventGrid::eventOf(row(i), record, &error);
        if (event)
            record = *event;
        else
            problems << QStringLiteral("Event %1: %2").arg(EventGrid::eventNumber(i), error);
    }
    if (m_actions.saveWorkspace)
        m_actions.saveWorkspace();
    if (!problems.isEmpty()) {
        // The rows stay as typed and their records as they were: nothing the user wrote is lost.
        m_program.dialogs().message(QStringLiteral("These events were not saved:\n") + problems.join(QLatin1Char('\n')),
                                    windowTitle(), Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

// The row's rectangle clipped to the column's horizontal span in viewport coordinates;
// sectionViewportPosition accounts for horizontal scrolling. The result is empty when the row or
// column is scrolled out of view.
QRect frmEvents::cellRect(QTreeWidget *grid, int index, int column) const
{
    return grid->visualItemRect(grid->topLevelItem(index))
        .adjusted(0, 0, 0, 0)
        .intersected(QRect(grid->header()->sectionViewportPosition(column), 0, grid->header()->sectionSize(column),
                           grid->viewport()->height()));
}

// Opens at most one editor for the clicked cell, hiding the others first. m_editRow records the
// target row for typeChosen, updateCount and acceptDate. Clicks in the number column open nothing.
void frmEvents::editEventCell(int index, int column)
{
    if (index < 0 || index >= EventRecords::Count)
        return;
    hideEditors();
    m_editRow = index;
    const EventRow r = row(index);
    const QRect cell = cellRect(lstEvents, index, column);
    switch (column) {
    case ColType: {
        // A type text not in the list falls back to the first entry.
        const int at = cmbEventType->findText(r.type);
        cmbEventType->setCurrentIndex(at < 0 ? 0 : at);
        // The minimum widths of 90 and 190 keep the editors usable when the columns are narrow.
        cmbEventType->setGeometry(cell.x(), cell.y(), std::max(cell.width(), 90), cell.height() + 4);
        cmbEventType->show();
        cmbEventType->setFocus();
        break;
    }
    case ColDuration:
    case ColPeriod: {
        const QString text = column == ColDuration ? r.duration : r.period;
        // No count editor opens for an empty cell or for one holding EventGrid::None.
        if (text == EventGrid::None || text.isEmpty())
            return;
        cmbRepUnit->setCurrentText(EventGrid::unitOfCell(text));
        txtValue->setText(EventGrid::countOfCell(text));
        // One frame serves both columns, so the target column is stored on the box for updateCount
        // to read.
        txtValue->setProperty("column", column);
        fraCount->setGeometry(cell.x(), cell.y(), std::max(cell.width(), 190), cell.height() + 6);
        fraCount->show();
        txtValue->selectAll();
        txtValue->setFocus();
        break;
    }
    case ColDate: {
        // "XXXX" in the year position marks an annual event, the same form acceptDate writes.
        chkRepeat->setChecked(r.date.contains(QStringLiteral("XXXX")));
        // Text that fails to parse starts the editor at the first allowed start.
        const auto start = EventRecords::fromGridDate(r.date).value_or(EventRecords::firstStart());
        QDate day = start.date();
        if (chkRepeat->isChecked()) {
            // The present year, unless it has no such day (the 29th of February): then the
            // last leap year before it.
            int year = m_program.clock().now().date().year();
            // For a repeating 29 February viewed in 2027, the loop tries 2027, 2026 and 2025
            // before settling on 2024.
            while (!QDate(year, day.month(), day.day()).isValid())
                --year;
            day = QDate(year, day.month(), day.day());
        }
        calDate->setSelectedDate(day);
        txtTime[0]->setText(QStringLiteral("%1").arg(start.time().hour(), 2, 10, QLatin1Char('0')));
        txtTime[1]->setText(QStringLiteral("%1").arg(start.time().minute(), 2, 10, QLatin1Char('0')));
        // The frame hangs below the cell with its right edge aligned to the cell's right edge and
        // is clamped inside the window. For a cell at x 300, width 100, and a frame 250 wide, x
        // comes to 300 - 250 + 100 = 150.
        const QPoint at = lstEvents->viewport()->mapTo(this, cell.bottomLeft());
        fraDate->adjustSize();
        fraDate->move(std::clamp(at.x() - fraDate->width() + cell.width(), 0, std::max(0, width() - fraDate->width())),
                      std::clamp(at.y(), 0, std::max(0, height() - fraDate->height())));
        fraDate->raise();
        fraDate->show();
        txtTime[0]->setFocus();
        break;
    }
    default:
        break;
    }
}

// The whole row, plus the current clock time, is passed to EventGrid::chooseType and written back,
// so that call can change any column, not only the type.
void frmEvents::typeChosen()
{
    if (m_editRow < 0)
        return;
    EventRow r = row(m_editRow);
    EventGrid::chooseType(r, cmbEventType->currentText(), m_program.clock().now());
    setRow(m_editRow, r);
    closeEditor(cmbEventType);
}

// EventGrid::countText checks the count against the chosen unit; on success only the one cell
// named by the box's column property is written.
void frmEvents::updateCount()
{
    if (m_editRow < 0)
        return;
    QString error;
    const auto text = EventGrid::countText(txtValue->text(), cmbRepUnit->currentText(), &error);
    if (!text) {
        // The box stays open with what was typed, so it can be mended.
        m_program.dialogs().message(error, windowTitle(), Dialogs::Icon::Exclamation);
        txtValue->setFocus();
        txtValue->selectAll();
        return;
    }
    lstEvents->topLevelItem(m_editRow)->setText(txtValue->property("column").toInt(), *text);
    closeEditor(fraCount);
}

// Drops every non-digit and caps the value at 23 for the hour box or 59 for the minutes. In the
// minute box "7a5" becomes "75", then "59". An empty box stays empty.
void frmEvents::timeEdited(int box)
{
    QLineEdit *t = txtTime[box];
    QString digits;
    for (QChar ch : t->text()) {
        if (ch.isDigit())
            digits += ch;
    }
    const int most = box == 0 ? 23 : 59;
    if (!digits.isEmpty() && digits.toInt() > most)
        digits = QString::number(most);
    if (digits != t->text())
        t->setText(digits);
}

// Builds the grid text as month/day/year hour:minute, with "XXXX" in place of the year for an
// annual event; 3 July at 9:05, repeating, gives "07/03/XXXX 09:05". The text is parsed back and
// must pass startFits before it is written, and accepting also checks the event's box.
void frmEvents::acceptDate()
{
    if (m_editRow < 0)
        return;
    const QDate day = calDate->selectedDate();
    const QString text = QStringLiteral("%1/%2/%3 %4:%5")
                             .arg(day.month(), 2, 10, QLatin1Char('0'))
                             .arg(day.day(), 2, 10, QLatin1Char('0'))
                             .arg(chkRepeat->isChecked() ? QStringLiteral("XXXX") : QString::number(day.year()))
                             .arg(std::min(txtTime[0]->text().toInt(), 23), 2, 10, QLatin1Char('0'))
                             .arg(std::min(txtTime[1]->text().toInt(), 59), 2, 10, QLatin1Char('0'));
    const auto start = EventRecords::fromGridDate(text);
    if (!start || !EventRecords::startFits(*start)) {
        m_program.dialogs().message(QStringLiteral("The unit cannot hold a start on %1.").arg(text), windowTitle(),
                                    Dialogs::Icon::Exclamation);
        return;
    }
    QTreeWidgetItem *e = lstEvents->topLevelItem(m_editRow);
    e->setText(ColDate, text);
    e->setCheckState(ColNumber, Qt::Checked);
    closeEditor(fraDate);
}

void frmEvents::closeEditor(QWidget *editor)
{
    editor->hide();
    // The keyboard goes back to the grid, not to whatever follows the editor.
    lstEvents->setFocus();
}

// Closes only the three event-grid editors; the cell box is always closed through ProcessCell.
void frmEvents::hideEditors()
{
    cmbEventType->hide();
    fraCount->hide();
    fraDate->hide();
}

// A box already open on another row is committed first; if its sequence is invalid, the box stays
// where it is and the click is ignored. The remembered step is cleared because it belonged to the
// previous text.
void frmEvents::editActionCell(int index)
{
    if (index < 0 || index >= EventRecords::Count)
        return;
    if (txtCell->isVisible() && !ProcessCell(true))
        return;
    m_cellRow = index;
    m_rememberedStep.clear();
    const QRect cell = cellRect(lstActionsEN, index, ColSequence);
    txtCell->setGeometry(cell.x(), cell.y(), cell.width(), cell.height() + 4);
    txtCell->setText(lstActionsEN->topLevelItem(index)->text(ColSequence));
    txtCell->show();
    txtCell->setFocus();
    lblInfo->setText(QStringLiteral("Press Ctrl+W to enter wizard mode."));
}

// Returns true when no box is open or when the box closes. Returns false only when committing and
// validation fails, leaving the box open with the bad step selected. Without commit the typed text
// is dropped. On commit the text is lowercased and trimmed, and the output of formatSequence is
// what gets stored.
bool frmEvents::ProcessCell(bool commit)
{
    if (!txtCell->isVisible() || m_cellRow < 0)
        return true;
    if (commit) {
        const QString typed = txtCell->text().toLower().trimmed();
        const EventSteps::SequenceCheck check = EventSteps::validateSequence(typed);
        if (!check.ok()) {
            // The step is found in the box by its text, so the caret can go to it.
            const int at = txtCell->text().toLower().indexOf(check.badText);
            if (at >= 0)
                txtCell->setSelection(at, int(check.badText.size()));
            QString info = QStringLiteral("Unrecognized command '") + check.badText
                           + QStringLiteral("'.  Press Ctrl+W for the wizard.");
            if (!check.why.isEmpty())
                info += QStringLiteral("  ") + check.why;
            lblInfo->setText(info);
            txtCell->setFocus();
            return false;
        }
        setSequence(m_cellRow, EventSteps::formatSequence(typed));
    }
    lblInfo->clear();
    txtCell->hide();
    m_cellRow = -1;
    lstActionsEN->setFocus();
    return true;
}

// Runs queued after the mouse release, so the caret is already at the click. Steps are separated
// by ", ". In "a, bb, c" with the caret at 4, the previous separator is at 1, so first is 3; the
// next is at 5, so "bb" is selected.
void frmEvents::cellClicked()
{
    // A click without a selection selects the step under the caret, unless that step is the
    // one remembered already; a click that selects forgets it.
    if (txtCell->hasSelectedText()) {
        m_rememberedStep.clear();
        return;
    }
    const QString text = txtCell->text();
    const int caret = txtCell->cursorPosition();
    const int start = text.lastIndexOf(QStringLiteral(", "), caret - 1);
    const int first = start < 0 ? 0 : start + 2;
    int end = text.indexOf(QStringLiteral(", "), caret);
    if (end < 0)
        end = int(text.size());
    // An empty text, or a caret after a trailing ", ", gives first >= end and selects nothing.
    if (first >= end)
        return;
    const QString step = text.mid(first, end - first);
    // A second click in the same step returns here, leaving the caret where it was clicked instead
    // of reselecting.
    if (step == m_rememberedStep)
        return;
    m_rememberedStep = step;
    txtCell->setSelection(first, end - first);
}

// The box's current text is first copied into the grid, so the row holds it while the editor is
// open. The selected text is parsed as a step to preset the editor; no selection, or text that is
// not a step, gives empty controls. The column and row handed over come back through stepChosen.
void frmEvents::openWizard()
{
    if (m_cellRow < 0)
        return;
    setSequence(m_cellRow, txtCell->text());
    const QString selected = txtCell->selectedText();
    const auto step = EventSteps::parseStep(selected);
    eventSub->showStep(step ? EventSteps::controlsFor(step->command, step->parameter) : EventSteps::StepControls{});
    eventSub->SetColRow(ColSequence, m_cellRow);
    // The editor's x is the end of the typed text, capped at the box's width, so long sequences
    // never push it past the box.
    const int textEnd = std::min(txtCell->fontMetrics().horizontalAdvance(txtCell->text()) + 8, txtCell->width());
    eventSub->adjustSize();
    // Just under the box, so the sequence being built stays in sight.
    eventSub->move(txtCell->mapToGlobal(QPoint(textEnd, txtCell->height())));
    eventSub->show();
    eventSub->raise();
    eventSub->activateWindow();
    eventSub->cmbActType->setFocus();
}

// With the box open on this row, the step goes in at the caret, or in place of the remembered step
// if that step is still selected; otherwise it goes at the end of the grid text. With "bb"
// remembered and selected in "a, bb, c", the text becomes "a, , c", the caret moves to 3, and
// InjectAction places the new step there. The event's box is checked either way.
void frmEvents::stepChosen(const QString &stepText, int /*column*/, int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= EventRecords::Count)
        return;
    const bool boxOpen = txtCell->isVisible() && m_cellRow == rowIndex;
    QString text = boxOpen ? txtCell->text() : lstActionsEN->topLevelItem(rowIndex)->text(ColSequence);
    int caret = boxOpen ? txtCell->cursorPosition() : int(text.size());
    const bool replaced = boxOpen && !m_rememberedStep.isEmpty() && txtCell->selectedText() == m_rememberedStep;
    if (replaced) {
        caret = txtCell->selectionStart();
        text.remove(caret, int(m_rememberedStep.size()));
    }
    const QString result = EventSteps::InjectAction(text, caret, stepText);
    setSequence(rowIndex, result);
    lstEvents->topLevelItem(rowIndex)->setCheckState(ColNumber, Qt::Checked);
    if (boxOpen) {
        txtCell->setText(result);
        if (!replaced)
            txtCell->setCursorPosition(int(result.size()));
        focusCellBox();
    }
    m_rememberedStep.clear();
}

void frmEvents::focusCellBox()
{
    // The action editor is a window of its own and had the keyboard.
    activateWindow();
    txtCell->setFocus();
}

// Each selected event row is reset through EventGrid::clearRow and fully rewritten, sequence
// included, from the row clearRow returns.
void frmEvents::clearSelectedEvents()
{
    for (QTreeWidgetItem *item : lstEvents->selectedItems()) {
        const int i = lstEvents->indexOfTopLevelItem(item);
        EventRow r = row(i);
        EventGrid::clearRow(r);
        setRow(i, r);
    }
}

// Delete in the action grid empties only the sequences; the event columns stay as they are.
void frmEvents::clearSelectedActions()
{
    for (QTreeWidgetItem *item : lstActionsEN->selectedItems())
        setSequence(lstActionsEN->indexOfTopLevelItem(item), QString());
}

// Also scrolls the other grid to the selected row with the lowest index.
void frmEvents::mirrorSelection(QTreeWidget *from, QTreeWidget *to)
{
    if (m_mirroring)
        return;
    m_mirroring = true;
    to->clearSelection();
    QTreeWidgetItem *first = nullptr;
    for (QTreeWidgetItem *item : from->selectedItems()) {
        QTreeWidgetItem *other = to->topLevelItem(from->indexOfTopLevelItem(item));
        other->setSelected(true);
        if (!first || to->indexOfTopLevelItem(other) < to->indexOfTopLevelItem(first))
            first = other;
    }
    if (first)
        to->scrollToItem(first);
    m_mirroring = false;
}

// Factory defaults are offered only when Shift and Ctrl are both held at the click and GetHWID()
// returns 0.
void frmEvents::uploadPressed()
{
    if (!mayChange())
        return;
    const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
    showUploadMenu((keys & Qt::ShiftModifier) && (keys & Qt::ControlModifier) && m_site.GetHWID() == 0);
}

// Separators are found by isSeparator, so every separator in the menu follows the factory entry's
// visibility.
void frmEvents::showUploadMenu(bool withFactoryDefaults)
{
    mnuUploadFactory->setVisible(withFactoryDefaults);
    for (QAction *a : mnuUpload->actions()) {
        if (a->isSeparator())
            a->setVisible(withFactoryDefaults);
    }
    mnuUpload->popup(cmdUpload->mapToGlobal(QPoint(0, cmdUpload->height())));
}

// The menu actions call this directly, so the access check repeats here.
bool frmEvents::UploadEvents(EventTransfer::Upload kind)
{
    if (!mayChange())
        return false;
    return m_transfer.UploadEvents(kind);
}

void frmEvents::Download()
{
    m_transfer.download();
}

// The Export kind serves the open dialog as well; an empty path means the dialog was cancelled.
// After a successful import the grids are reloaded from the site's records.
void frmEvents::ImportEvents()
{
    const FileDialogKind kind = FileDialogKind::forOpen(FileDialogKind::Export, m_program);
    const QString path = m_program.dialogs().openFileName(
        {kind.title, kind.filter, kind.fileName, kind.defaultExtension, kind.filterIndex, kind.folder});
    if (path.isEmpty())
        return;
    SiteExport importer(m_program);
    if (importer.ImportSite(false, path, m_site.SiteIndex(), true))
        LoadEventsData();
}

void frmEvents::ExportEvents()
{
    const FileDialogKind kind = FileDialogKind::forSave(
        FileDialogKind::Export, SiteExport::proposedExportName(m_site.siteLabel()), m_program);
    const QString path = m_program.dialogs().saveFileName(
        {kind.title, kind.filter, kind.fileName, kind.defaultExtension, kind.filterIndex, kind.folder});
    if (path.isEmpty())
        return;
    // What the grids show is what goes out; the old file is replaced whole once the new one is
    // written, never deleted first.
    SaveEverything();
    SiteExport(m_program).ExportSite(false, path, m_site.SiteIndex(), true);
}

void frmEvents::fieldsEnabled(bool enable, bool hourglass)
{
    FieldsEnabled(this, enable, hourglass);
}

// Returns whether a disconnect handler was supplied, and calls it when it was.
bool frmEvents::disconnectSite()
{
    if (!m_actions.disconnectSite)
        return false;
    m_actions.disconnectSite();
    return true;
}

// Keys are routed by the editor that has them: Enter accepts and Escape closes without change, and
// returning true consumes the key. In the grids, Delete clears the selected rows and select-all
// selects every row. Everything else falls through to the base filter.
bool frmEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        if (watched == txtCell) {
            if (enter) {
                ProcessCell(true);
                return true;
            }
            if (escape) {
                ProcessCell(false);
                return true;
            }
            if (key->key() == Qt::Key_W && (key->modifiers() & Qt::ControlModifier)) {
                openWizard();
                return true;
            }
        } else if (watched == cmbEventType) {
            if (enter) {
                typeChosen();
                return true;
            }
            if (escape) {
                closeEditor(cmbEventType);
                return true;
            }
            // A closed list would take an arrow as a choice and close at once; the arrows open
            // it instead, so any type can be reached and Enter or a click picks it.
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                cmbEventType->showPopup();
                return true;
            }
        } else if (watched == txtValue || watched == cmbRepUnit) {
            if (enter) {
                updateCount();
                return true;
            }
            if (escape) {
                closeEditor(fraCount);
                return true;
            }
        } else if (watched == txtTime[0] || watched == txtTime[1] || watched == fraDate) {
            if (enter) {
                acceptDate();
                return true;
            }
            if (escape) {
                closeEditor(fraDate);
                return true;
            }
        } else if (watched == lstEvents || watched == lstActionsEN) {
            auto *grid = static_cast<QTreeWidget *>(watched);
            if (key->key() == Qt::Key_Delete) {
                if (grid == lstEvents)
                    clearSelectedEvents();
                else
                    clearSelectedActions();
                return true;
            }
            if (key->matches(QKeySequence::SelectAll)) {
                grid->selectAll();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut && watched == txtCell && txtCell->isVisible()
               && !eventSub->isVisible()) {
        ProcessCell(true);
    } else if (event->type() == QEvent::FocusOut && watched == cmbEventType
               && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason) {
        // Clicking elsewhere in the window leaves the type as it was. The list's own popup
        // takes the keyboard too, so what has it is looked at once the popup is up.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!cmbEventType->hasFocus() && !cmbEventType->view()->isVisible())
                    cmbEventType->hide();
            },
            Qt::QueuedConnection);
    } else if (event->type() == QEvent::MouseButtonRelease && watched == txtCell) {
        // Queued so QLineEdit has handled the release first and the caret and selection are final.
        QMetaObject::invokeMethod(this, &frmEvents::cellClicked, Qt::QueuedConnection);
    } else if (event->type() == QEvent::MouseButtonPress && watched == lstActionsEN->viewport() && txtCell->isVisible()) {
        ProcessCell(true);
    }
    return QWidget::eventFilter(watched, event);
}

// Closing is refused while a transfer runs. Otherwise uncommitted cell text is dropped, the
// editors are hidden, and the grids are saved; the window closes even if the save reports
// problems.
void frmEvents::closeEvent(QCloseEvent *event)
{
    if (m_transfer.running()) {
        event->ignore();
        return;
    }
    ProcessCell(false);
    hideEditors();
    SaveEverything();
    eventSub->hide();
    event->accept();
}

void frmEvents::resizeEvent(QResizeEvent *event)
{
    // The action editor is placed in screen coordinates next to the cell box, so after a resize it
    // would be left in the wrong place.
    eventSub->hide();
    QWidget::resizeEvent(event);
}

void frmEvents::changeEvent(QEvent *event)
{
    // Hidden on any state change, and on activation only when this window becomes active; losing
    // activation, which happens when the action editor takes it, leaves the editor open.
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange) {
        if (event->type() != QEvent::ActivationChange || isActiveWindow())
            eventSub->hide();
    }
    QWidget::changeEvent(event);
}
