/*
 * This is the "Virtual Meters" window for one site: a ten-row table of the site's definitions,
 * edited one cell at a time through a ListCellEditor, where the first column's tick turns a meter
 * on or off. Edits stay in the table until Update writes every row into the site's record and
 * opens the enabled meters. Display and closing run Update first when edits are pending, and an
 * enabled Update button is what marks them. m_filling tells check changes made by code from ticks
 * by the user. An operators window helps build formulas.
 */
#include "frmVM.h"

#include "Dialogs.h"
#include "ListCellEditor.h"
#include "Program.h"
#include "Site.h"
#include "SiteRecord.h"
#include "VirtualMeterRules.h"
#include "VirtualMeterWindows.h"
#include "SEEPromImage.h"
#include "ScriptObjects.h"
#include "frmMeterVM.h"
#include "frmOperators.h"

#include <QApplication>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Virtual Meters");

} // namespace

frmVM::frmVM(Program &program, VirtualMeterWindows &windows, Site &site, QWidget *parent)
    : QWidget(parent, Qt::Window), m_program(program), m_windows(windows), m_site(site)
{
    setObjectName(QStringLiteral("frmVM"));
    setWindowTitle(Title);
    lstVM = new QTableWidget(VirtualMeterRules::Count, 6, this);
    lstVM->setObjectName(QStringLiteral("lstVM"));
    lstVM->setHorizontalHeaderLabels({QString(), QStringLiteral("Label"), QStringLiteral("MinScale"),
                                      QStringLiteral("MaxScale"), QStringLiteral("Function"), QStringLiteral("Unit Label")});
    lstVM->verticalHeader()->hide();
    lstVM->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstVM->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; a click opens the shared cell editor over the cell instead.
    lstVM->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstVM->horizontalHeader()->setSectionResizeMode(ColFunction, QHeaderView::Stretch);
    lstVM->setContextMenuPolicy(Qt::CustomContextMenu);
    txtCell = new ListCellEditor(*lstVM, 1024);
    cmdUpdate = new QPushButton(QStringLiteral("Update"), this);
    cmdTest = new QPushButton(QStringLiteral("Test"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    mnuDisplay = new QMenu(this);
    mnuDisplay->addAction(QStringLiteral("Display"), this, &frmVM::Display);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdTest);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstVM);
    layout->addLayout(buttons);
    // 10290 x 4230 twips at 15 twips a pixel.
    setMinimumSize(686, 282);

    connect(cmdUpdate, &QPushButton::clicked, this, &frmVM::Update);
    connect(cmdTest, &QPushButton::clicked, this, [this] {
        const QString text = Test();
        if (!text.isEmpty())
            m_program.dialogs().message(text, Title, Dialogs::Icon::Information);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(lstVM, &QTableWidget::cellClicked, this, &frmVM::editCell);
    connect(lstVM, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { mnuDisplay->popup(lstVM->viewport()->mapToGlobal(at)); });
    // Only ticks by the user reach rowTicked; code that sets check states raises m_filling around
    // the change.
    connect(lstVM, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item->column() == ColNumber)
            rowTicked(item->row(), item->checkState() == Qt::Checked);
    });
    connect(txtCell, &ListCellEditor::entered, this, [this] { endEdit(true); });
    connect(txtCell, &ListCellEditor::cancelled, this, [this] { endEdit(false); });
    // Focus leaving the editor commits the edit, except when it moves into the operators window.
    connect(txtCell, &QLineEdit::editingFinished, this, [this] {
        // A click into the operators window is part of editing the formula, not leaving it.
        const QWidget *focus = QApplication::focusWidget();
        if (m_operators && m_operators->isVisible() && (focus == m_operators || m_operators->isAncestorOf(focus)))
            return;
        // The isOpen check skips a second commit after entered or cancelled has already closed the
        // editor.
        if (txtCell->isOpen())
            endEdit(true);
    });
    connect(txtCell, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Only the Function column is checked while typing. The warning shows once per run of
        // refused text and is re-armed when the text becomes acceptable, so a new "set" warns
        // again.
        if (txtCell->column() != ColFunction)
            return;
        const bool refused = VirtualMeterRules::refusesFunction(text);
        if (refused && !m_warnedWhileTyping)
            m_program.dialogs().message(VirtualMeterRules::SetRefused, Title, Dialogs::Icon::Exclamation);
        m_warnedWhileTyping = refused;
    });
    fillFromSite();
}

void frmVM::fillFromSite()
{
    // Without m_filling, each ticked row set here would reach rowTicked and open its meter.
    m_filling = true;
    const SiteRecord::VirtualMeters &vm = m_site.record().VM;
    for (int r = 0; r < VirtualMeterRules::Count; ++r) {
        const auto i = size_t(r);
        // Equal scale ends show as -12 and 12; the record itself stays unchanged until Update.
        const auto [minimum, maximum] = VirtualMeterRules::shownScale(vm.MinScale[i], vm.MaxScale[i]);
        const QStringList texts = {QString::number(r + 1), vm.Label[i], minimum, maximum, vm.Function[i], vm.UnitLabel[i]};
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            // Items are read only; all text editing goes through txtCell.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == ColNumber) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(vm.Enabled[i] ? Qt::Checked : Qt::Unchecked);
            }
            lstVM->setItem(r, c, item);
        }
    }
    m_filling = false;
    // A fresh fill matches the record, so there is nothing to store.
    cmdUpdate->setEnabled(false);
}

void frmVM::selectRow(int row)
{
    if (row >= 0 && row < VirtualMeterRules::Count)
        lstVM->selectRow(row);
}

int frmVM::selectedRow() const
{
    const auto rows = lstVM->selectionModel()->selectedRows();
    // With single selection, the first selected row is the only one; the result is -1 when none is
    // selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void frmVM::setTick(int row, bool on)
{
    m_filling = true;
    lstVM->item(row, ColNumber)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

void frmVM::untick(int row)
{
    if (row >= 0 && row < VirtualMeterRules::Count)
        setTick(row, false);
}

void frmVM::rowTicked(int row, bool on)
{
    if (on) {
        // Enabled is written into the record directly, without Update, because CreateVMDLG skips
        // disabled definitions.
        m_site.record().VM.Enabled[size_t(row)] = true;
        selectRow(row);
        Display();
    } else {
        // Unticking closes the meter window and disables the definition in the record at once.
        m_windows.DestroyVMFRM(m_site.SiteIndex(), row);
    }
}

void frmVM::editCell(int row, int column)
{
    // A click on another cell commits the open edit first.
    if (txtCell->isOpen())
        endEdit(true);
    // The number column is not editable; a click there only selects or ticks.
    if (column < ColLabel || column > ColUnit)
        return;
    // The warning flag is reset for each edit, so the first refused text in it warns.
    m_warnedWhileTyping = false;
    txtCell->open(row, column);
    if (column == ColFunction)
        showOperators();
}

void frmVM::showOperators()
{
    if (!m_operators)
        m_operators = new frmOperators(m_program.dialogs(), this);
    QStringList labels;
    // Every site's label is passed, not just this site's, because a formula can read any site.
    for (int i = 0; i < m_program.siteCount(); ++i)
        labels << m_program.siteData(i).seeprom.SiteLabel;
    m_operators->InitControls(txtCell, korvo::OperatorsPurpose::VirtualMeter, ScriptObjects::names(labels));
    // The operators window is placed just right of this window's frame.
    m_operators->move(frameGeometry().right() + 1, frameGeometry().top());
}

void frmVM::endEdit(bool commit)
{
    if (!txtCell->isOpen())
        return;
    const int row = txtCell->row();
    const int column = txtCell->column();
    const QString text = txtCell->text();
    // The editor closes and the operators window hides even on cancel; only a commit goes on to
    // check and store.
    txtCell->close();
    if (m_operators)
        m_operators->hide();
    if (!commit)
        return;
    // Refused text is dropped, and no second warning is shown if one already appeared while
    // typing.
    if (column == ColFunction && VirtualMeterRules::refusesFunction(text)) {
        if (!m_warnedWhileTyping)
            m_program.dialogs().message(VirtualMeterRules::SetRefused, Title, Dialogs::Icon::Exclamation);
        return;
    }
    bool isNumber = true;
    // The comma operator runs toFloat first to set isNumber, then tests it: " 3.5 " passes, while
    // "3,5" or an empty cell fails and the cell keeps its text.
    if ((column == ColMin || column == ColMax) && (text.trimmed().toFloat(&isNumber), !isNumber)) {
        m_program.dialogs().message(lstVM->horizontalHeaderItem(column)->text() + QStringLiteral(" \"") + text
                                        + QStringLiteral("\" is not a number; it was not changed."),
                                    Title, Dialogs::Icon::Exclamation);
        return;
    }
    // Unchanged text does not mark the table as having edits.
    if (lstVM->item(row, column)->text() == text)
        return;
    lstVM->item(row, column)->setText(text);
    cmdUpdate->setEnabled(true);
}

void frmVM::Update()
{
    // An open edit is committed so it becomes part of what is stored.
    endEdit(true);
    SiteRecord::VirtualMeters &vm = m_site.record().VM;
    for (int r = 0; r < VirtualMeterRules::Count; ++r) {
        const auto i = size_t(r);
        vm.Enabled[i] = lstVM->item(r, ColNumber)->checkState() == Qt::Checked;
        vm.Label[i] = lstVM->item(r, ColLabel)->text();
        // Scale cells passed the number check in endEdit. Cells never edited may hold the -12 and
        // 12 shown for equal ends, and those are what get stored.
        vm.MinScale[i] = lstVM->item(r, ColMin)->text().trimmed().toFloat();
        vm.MaxScale[i] = lstVM->item(r, ColMax)->text().trimmed().toFloat();
        vm.Function[i] = lstVM->item(r, ColFunction)->text();
        vm.UnitLabel[i] = lstVM->item(r, ColUnit)->text();
    }
    // Windows are opened only after every row is written, so each CreateVMDLG reads the updated
    // record; open windows get the new label, scale and formula.
    for (int r = 0; r < VirtualMeterRules::Count; ++r)
        if (vm.Enabled[size_t(r)])
            m_windows.CreateVMDLG(m_site.SiteIndex(), r);
    cmdUpdate->setEnabled(false);
}

void frmVM::Display()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // Pending edits are stored first, so the window shows what the table shows.
    if (cmdUpdate->isEnabled())
        Update();
    m_windows.CreateVMDLG(m_site.SiteIndex(), row);
}

QString frmVM::Test()
{
    const int row = selectedRow();
    if (row < 0)
        return {};
    // Testing a meter that has no window ticks and displays it, just as a tick by the user would.
    if (!m_windows.window(m_site.SiteIndex(), row)) {
        setTick(row, true);
        rowTicked(row, true);
    }
    frmMeterVM *window = m_windows.window(m_site.SiteIndex(), row);
    // There is still no window if CreateVMDLG opened none.
    if (!window)
        return {};
    // The table's formula is what gets run, through the window's read-only engine.
    QString result = window->RunCode(lstVM->item(row, ColFunction)->text());
    if (!result.contains(VirtualMeterRules::ErrorMark))
        return result;
    // A formula that fails shows no meter: a dial at 0 would pass for a reading.
    m_windows.DestroyVMFRM(m_site.SiteIndex(), row);
    // With the mark removed, the text reads "'source' caused an error: description", followed by
    // the note.
    return result.remove(VirtualMeterRules::ErrorMark)
           + QStringLiteral("\n\nVirtual meter #%1 is switched off until its formula works.").arg(row + 1);
}

void frmVM::closeEvent(QCloseEvent *event)
{
    // Closing by the button or the frame stores pending edits; closeFor avoids this by hiding
    // instead.
    if (cmdUpdate->isEnabled())
        Update();
    QWidget::closeEvent(event);
}
