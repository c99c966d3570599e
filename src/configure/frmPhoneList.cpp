/*
 * A window for editing a site's master phone list. The constructor loads a MasterPhoneList from
 * the site's seeprom and record into m_list and builds a three-column table with one row per
 * entry; fill and showRow copy m_list into that table. Clicking a phone or name cell opens the
 * ListCellEditor over it, and storeCellEditor checks a phone number with PhoneNumber::problem
 * before writing it to m_list. Every stored edit, check mark change or clear enables "Update
 * Phones", and updatePhones writes m_list back into the site data only for administrators.
 * closeEvent calls updatePhones first while edits are pending, and m_filling keeps check states
 * set by code out of checkChanged.
 */
#include "frmPhoneList.h"

#include "AccessLevels.h"
#include "Dialogs.h"
#include "ListCellEditor.h"
#include "MasterEmailList.h"
#include "PhoneNumber.h"
#include "Program.h"
#include "Site.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

frmPhoneList::frmPhoneList(Program &program, Site &site, QWidget *parent)
    : QWidget(parent, Qt::Window), m_program(program), m_site(site),
      m_list(MasterPhoneList::load(site.data().seeprom, site.data().record))
{
    setObjectName(QStringLiteral("frmPhoneList"));
    setWindowTitle(QStringLiteral("Master Phone List"));
    setMinimumSize(460, 380);
    resize(520, 480);

    lstPhones = new QTableWidget(MasterPhoneList::RowCount, 3, this);
    lstPhones->setObjectName(QStringLiteral("lstPhones"));
    const std::array<std::pair<const char *, const char *>, 3> columns{
        {{"mem", "Mem #"}, {"ph", "Phone Number"}, {"name", "Name"}}};
    for (int c = 0; c < 3; ++c) {
        auto *header = new QTableWidgetItem(QString::fromLatin1(columns[size_t(c)].second));
        // Each header keeps a short key ("mem", "ph", "name") under Qt::UserRole beside the
        // caption it shows.
        header->setData(Qt::UserRole, QString::fromLatin1(columns[size_t(c)].first));
        lstPhones->setHorizontalHeaderItem(c, header);
    }
    lstPhones->verticalHeader()->hide();
    // Cells are never edited in place; text changes only through txtCell, so every phone number
    // passes the check in storeCellEditor.
    lstPhones->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPhones->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstPhones->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstPhones->setColumnWidth(MemColumn, 70);
    lstPhones->setColumnWidth(PhoneColumn, 200);
    lstPhones->horizontalHeader()->setStretchLastSection(true);
    lstPhones->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstPhones, &QTableWidget::cellClicked, this, &frmPhoneList::cellClicked);
    // itemChanged also fires when fill and showRow set check states and text; checkChanged ignores
    // those while m_filling is set.
    connect(lstPhones, &QTableWidget::itemChanged, this, &frmPhoneList::checkChanged);

    txtCell = new ListCellEditor(*lstPhones, MasterPhoneList::MaxCellLength);
    connect(txtCell, &ListCellEditor::entered, this, &frmPhoneList::storeCellEditor);
    connect(txtCell, &ListCellEditor::cancelled, this, &frmPhoneList::closeCellEditor);
    connect(txtCell, &ListCellEditor::pauseMenuRequested, this, &frmPhoneList::showPauseMenu);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("mnuPhoneList"));
    m_popup->addAction(QStringLiteral("Clear"), this, &frmPhoneList::clearSelected);
    connect(lstPhones, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(lstPhones->viewport()->mapToGlobal(at)); });

    mnuPause = new QMenu(this);
    mnuPause->setObjectName(QStringLiteral("mnuPause"));
    const QStringList pauses = MasterPhoneList::pauseMenu();
    // Each action captures its index k; the marker is inserted only while the editor is open on
    // the phone column, and choosing from the menu at any other time does nothing.
    for (int k = 0; k < pauses.size(); ++k)
        mnuPause->addAction(pauses.at(k), this, [this, k] {
            if (txtCell->isOpen() && txtCell->column() == PhoneColumn)
                txtCell->insert(MasterPhoneList::pauseMarker(k));
        });

    lblPauseHint = new QLabel(QStringLiteral("Press Alt+P for the pause menu"), this);
    lblPauseHint->setObjectName(QStringLiteral("lblPauseHint"));
    lblPauseHint->setStyleSheet(QStringLiteral("color: red"));
    lblPauseHint->hide();

    cmdPhonesUpdate = new QPushButton(QStringLiteral("Update Phones"), this);
    cmdPhonesUpdate->setObjectName(QStringLiteral("cmdPhonesUpdate"));
    // Stays disabled until the first edit; changed() enables it and updatePhones disables it
    // again.
    cmdPhonesUpdate->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // The bool result is dropped here; only closeEvent acts on it.
    connect(cmdPhonesUpdate, &QPushButton::clicked, this, [this] { updatePhones(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblPauseHint);
    buttons->addStretch();
    buttons->addWidget(cmdPhonesUpdate);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstPhones, 1);
    layout->addLayout(buttons);

    // Runs last because showRow needs lstPhones and its items in place.
    fill();
}

void frmPhoneList::bringUp()
{
    // A plain show() would leave a minimized window minimized, so it is restored first; raise and
    // activateWindow then bring it to the front.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void frmPhoneList::fill()
{
    m_filling = true;
    for (int r = 0; r < MasterPhoneList::RowCount; ++r) {
        auto *mem = new QTableWidgetItem(QString::number(r + 1));
        // Only the "Mem #" cell is user-checkable; its check state mirrors the row's enabled flag.
        mem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        lstPhones->setItem(r, MemColumn, mem);
        for (int c = PhoneColumn; c <= NameColumn; ++c) {
            auto *item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            lstPhones->setItem(r, c, item);
        }
        showRow(r);
    }
    m_filling = false;
}

void frmPhoneList::showRow(int r)
{
    // The flag is saved and restored rather than cleared, so a showRow called from fill leaves
    // m_filling set for the rest of fill.
    const bool filling = m_filling;
    m_filling = true;
    const MasterPhoneList::Row &row = m_list.row(r);
    lstPhones->item(r, MemColumn)->setCheckState(row.enabled ? Qt::Checked : Qt::Unchecked);
    lstPhones->item(r, PhoneColumn)->setText(row.number);
    lstPhones->item(r, NameColumn)->setText(row.name);
    m_filling = filling;
}

void frmPhoneList::changed()
{
    cmdPhonesUpdate->setEnabled(true);
}

void frmPhoneList::cellClicked(int row, int column)
{
    // A click on any other cell first tries to store the open editor.
    if (txtCell->isOpen() && (txtCell->row() != row || txtCell->column() != column))
        storeCellEditor();
    // If the store was refused, the editor is still open and the click is ignored; clicks on the
    // "Mem #" column never open an editor.
    if (txtCell->isOpen() || (column != PhoneColumn && column != NameColumn))
        return; // still open: what was typed could not be stored
    txtCell->open(row, column);
    lblPauseHint->setVisible(column == PhoneColumn);
}

void frmPhoneList::storeCellEditor()
{
    if (!txtCell->isOpen())
        return;
    const int row = txtCell->row();
    const QString text = txtCell->text();
    // Only phone text is checked; a name is stored as typed.
    if (txtCell->column() == PhoneColumn) {
        // Refused here, while the operator still has the number in front of them, rather than
        // at the next upload, where the unit would get no number at all.
        const QString problem = PhoneNumber::problem(text);
        // On a problem nothing is stored or marked changed and the editor keeps focus, so callers
        // must test txtCell->isOpen() afterwards.
        if (!problem.isEmpty()) {
            m_program.dialogs().message(problem, windowTitle(), Dialogs::Icon::Exclamation);
            txtCell->setFocus();
            return;
        }
        m_list.enterNumber(row, text);
    } else {
        m_list.setName(row, text);
    }
    // The cell is redrawn from m_list, so it shows the number as enterNumber kept it.
    showRow(row);
    closeCellEditor();
    changed();
}

void frmPhoneList::closeCellEditor()
{
    txtCell->close();
    lblPauseHint->hide();
}

void frmPhoneList::showPauseMenu()
{
    mnuPause->popup(txtCell->mapToGlobal(txtCell->rect().bottomLeft()));
}

void frmPhoneList::checkChanged(QTableWidgetItem *item)
{
    if (m_filling || item->column() != MemColumn)
        return;
    m_list.setEnabled(item->row(), item->checkState() == Qt::Checked);
    changed();
}

void frmPhoneList::clearSelected()
{
    // An edit that is still open is stored first; if that store is refused, the editor stays open
    // and the clear still goes ahead.
    storeCellEditor();
    QList<int> rows;
    // One index per selected row; with nothing selected, the method returns before anything is
    // changed.
    for (const QModelIndex &index : lstPhones->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty())
        return;
    m_list.clear(rows);
    for (const int r : std::as_const(rows))
        showRow(r);
    changed();
}

bool frmPhoneList::updatePhones()
{
    storeCellEditor();
    if (txtCell->isOpen())
        return false; // a number the unit could not take is still being corrected
    // The numbers decide whom the unit calls on a critical alarm: the same level as the
    // e-mail list is needed to change them.
    if (AccessLevels::isAdministrator(m_site.accessLevel())) {
        SiteData &site = m_site.data();
        m_list.store(site.seeprom, site.record);
        emit listStored(m_site.SiteIndex());
    } else {
        m_program.dialogs().message(MasterEmailList::RefusalText, windowTitle(), Dialogs::Icon::Critical);
    }
    cmdPhonesUpdate->setEnabled(false);
    return true;
}

void frmPhoneList::closeEvent(QCloseEvent *event)
{
    // Only with pending edits; a false result (editor still holding a number that was refused)
    // keeps the window open.
    if (cmdPhonesUpdate->isEnabled() && !updatePhones()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void frmPhoneList::changeEvent(QEvent *event)
{
    // A minimized window that becomes active is restored to normal size.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isMinimized())
        showNormal();
    QWidget::changeEvent(event);
}
