/*
 * Edits a site's master e-mail list in a window of its own. The list is read once from the site
 * record's SMTP settings into m_list, shown in a four-column table, and written back by "Save
 * Emails" or, when anything changed, on close. Name and address cells are edited in place through
 * a ListCellEditor. The time cell opens a small floating frame with three choices and four
 * hour/minute boxes, whose focus and keys go through eventFilter. Each edit changes m_list first,
 * is then redrawn by showRow, and ends with changed(), which enables the save button that
 * closeEvent checks.
 */
#include "frmEmailList.h"

#include "Dialogs.h"
#include "ListCellEditor.h"
#include "Program.h"
#include "SMTPMailer.h"
#include "Site.h"
#include "SiteMailSettings.h"
#include "SmsCarriers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Body of every test message sent from the context menu.
const QString TestBody = QStringLiteral("Congratulations, your SMTP settings are correctly configured for this site.");

// The flags leave out Qt::ItemIsEditable, so the table never opens its own editor; all editing
// goes through txtCell or the time frame.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// m_list is loaded from the record only here. fill() runs last because it needs the table's rows
// to exist first.
frmEmailList::frmEmailList(Program &program, Site &site, SMTPMailer *mailer, QWidget *parent)
    : QWidget(parent, Qt::Window), m_program(program), m_site(site), m_mailer(mailer),
      m_list(MasterEmailList::load(site.data().record.SMTPInfo))
{
    setObjectName(QStringLiteral("frmEmailList"));
    setWindowTitle(QStringLiteral("Master Email List"));
    setMinimumSize(560, 380);
    resize(640, 460);

    // The row count is fixed: rows are never added or removed, only cleared or rewritten.
    lstEmails = new QTableWidget(MasterEmailList::RowCount, 4, this);
    lstEmails->setObjectName(QStringLiteral("lstEmails"));
    // The keys name the columns for whoever reads the list; the captions are for the operator.
    const std::array<std::pair<const char *, const char *>, 4> columns{
        {{"mem", "Mem #"}, {"email", "Email Address"}, {"name", "Name"}, {"time", "Time"}}};
    for (int c = 0; c < 4; ++c) {
        auto *header = new QTableWidgetItem(QString::fromLatin1(columns[size_t(c)].second));
        header->setData(Qt::UserRole, QString::fromLatin1(columns[size_t(c)].first));
        lstEmails->setHorizontalHeaderItem(c, header);
    }
    lstEmails->verticalHeader()->hide();
    // Edits start only from cellClicked, which picks the text editor or the time frame by column.
    lstEmails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstEmails->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstEmails->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstEmails->setColumnWidth(MemColumn, 50);
    lstEmails->setColumnWidth(EmailColumn, 220);
    lstEmails->setColumnWidth(NameColumn, 150);
    lstEmails->horizontalHeader()->setStretchLastSection(true);
    lstEmails->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstEmails, &QTableWidget::cellClicked, this, &frmEmailList::cellClicked);
    // popupMenu() rebuilds the menu on each request, so its test entry follows the current row and
    // whether a mailer is set.
    connect(lstEmails, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popupMenu().popup(lstEmails->viewport()->mapToGlobal(at)); });

    // Enter goes to storeCellEditor, which can refuse an address and leave the editor open. Esc
    // closes it and drops what was typed.
    txtCell = new ListCellEditor(*lstEmails, MasterEmailList::MaxCellLength);
    connect(txtCell, &ListCellEditor::entered, this, &frmEmailList::storeCellEditor);
    connect(txtCell, &ListCellEditor::cancelled, txtCell, &ListCellEditor::close);

    picTime = new QFrame(this);
    picTime->setObjectName(QStringLiteral("picTime"));
    picTime->setFrameShape(QFrame::Box);
    picTime->setAutoFillBackground(true);
    optAlways = new QRadioButton(QStringLiteral("Always"), picTime);
    optAlways->setObjectName(QStringLiteral("optAlways"));
    optSpecified = new QRadioButton(QStringLiteral("Specified Time"), picTime);
    optSpecified->setObjectName(QStringLiteral("optSpecified"));
    optNever = new QRadioButton(QStringLiteral("Never"), picTime);
    optNever->setObjectName(QStringLiteral("optNever"));
    // The order matters to eventFilter: boxes 0 and 2 hold hours, and boxes 1 and 3 hold minutes.
    const char *boxNames[] = {"txtFromHour", "txtFromMinute", "txtToHour", "txtToMinute"};
    for (size_t i = 0; i < m_timeBoxes.size(); ++i) {
        m_timeBoxes[i] = new QLineEdit(picTime);
        m_timeBoxes[i]->setObjectName(QString::fromLatin1(boxNames[i]));
        m_timeBoxes[i]->setMaxLength(4);
        m_timeBoxes[i]->setFixedWidth(36);
        // The filter is installed on the boxes, the three options and Done, so Enter and Escape
        // act from any control in the frame.
        m_timeBoxes[i]->installEventFilter(this);
    }
    cmdTimeDone = new QPushButton(QStringLiteral("Done"), picTime);
    cmdTimeDone->setObjectName(QStringLiteral("cmdTimeDone"));
    auto *timeLayout = new QGridLayout(picTime);
    timeLayout->addWidget(optAlways, 0, 0, 1, 5);
    timeLayout->addWidget(optSpecified, 1, 0, 1, 5);
    timeLayout->addWidget(m_timeBoxes[0], 2, 0);
    timeLayout->addWidget(new QLabel(QStringLiteral(":"), picTime), 2, 1);
    timeLayout->addWidget(m_timeBoxes[1], 2, 2);
    timeLayout->addWidget(new QLabel(QStringLiteral("to"), picTime), 2, 3, Qt::AlignCenter);
    timeLayout->addWidget(m_timeBoxes[2], 2, 4);
    timeLayout->addWidget(new QLabel(QStringLiteral(":"), picTime), 2, 5);
    timeLayout->addWidget(m_timeBoxes[3], 2, 6);
    timeLayout->addWidget(optNever, 3, 0, 1, 5);
    timeLayout->addWidget(cmdTimeDone, 4, 4, 1, 3);
    for (QRadioButton *option : {optAlways, optSpecified, optNever}) {
        connect(option, &QRadioButton::toggled, this, &frmEmailList::timeChoiceChanged);
        option->installEventFilter(this);
    }
    cmdTimeDone->installEventFilter(this);
    connect(cmdTimeDone, &QPushButton::clicked, this, &frmEmailList::timeDone);
    // Sizes the frame now, because openTimeEditor uses its width and height to keep it inside the
    // window.
    picTime->adjustSize();
    picTime->hide();

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("mnuEmailList"));

    fraSMS = new QGroupBox(QStringLiteral("Send SMS"), this);
    fraSMS->setObjectName(QStringLiteral("fraSMS"));
    txtSMSPhone = new QLineEdit(fraSMS);
    txtSMSPhone->setObjectName(QStringLiteral("txtSMSPhone"));
    cmbSMSCarrier = new QComboBox(fraSMS);
    cmbSMSCarrier->setObjectName(QStringLiteral("cmbSMSCarrier"));
    cmbSMSCarrier->addItems(SmsCarriers::items());
    cmbSMSCarrier->setCurrentIndex(SmsCarriers::DefaultIndex);
    lblCustomSMS = new QLabel(QStringLiteral("Custom carrier SMS email:"), fraSMS);
    txtCustomSMS = new QLineEdit(SmsCarriers::CustomPreset, fraSMS);
    txtCustomSMS->setObjectName(QStringLiteral("txtCustomSMS"));
    txtCustomSMS->setMaxLength(MasterEmailList::MaxCellLength);
    auto *smsSave = new QPushButton(QStringLiteral("Save"), fraSMS);
    smsSave->setObjectName(QStringLiteral("cmdSMSSave"));
    auto *smsCancel = new QPushButton(QStringLiteral("Cancel"), fraSMS);
    smsCancel->setObjectName(QStringLiteral("cmdSMSCancel"));
    auto *smsLayout = new QGridLayout(fraSMS);
    smsLayout->addWidget(new QLabel(QStringLiteral("Phone number:"), fraSMS), 0, 0);
    smsLayout->addWidget(txtSMSPhone, 0, 1);
    smsLayout->addWidget(new QLabel(QStringLiteral("Carrier:"), fraSMS), 1, 0);
    smsLayout->addWidget(cmbSMSCarrier, 1, 1);
    smsLayout->addWidget(lblCustomSMS, 2, 0);
    smsLayout->addWidget(txtCustomSMS, 2, 1);
    auto *smsButtons = new QHBoxLayout;
    smsButtons->addStretch();
    smsButtons->addWidget(smsSave);
    smsButtons->addWidget(smsCancel);
    smsLayout->addLayout(smsButtons, 3, 0, 1, 2);
    // The custom address field shows only while the custom carrier entry is chosen.
    connect(cmbSMSCarrier, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool custom = index == SmsCarriers::customIndex();
        lblCustomSMS->setVisible(custom);
        txtCustomSMS->setVisible(custom);
    });
    lblCustomSMS->hide();
    txtCustomSMS->hide();
    connect(smsSave, &QPushButton::clicked, this, &frmEmailList::saveSms);
    connect(smsCancel, &QPushButton::clicked, fraSMS, &QWidget::hide);
    fraSMS->hide();

    cmdSendSMS = new QPushButton(QStringLiteral("Send SMS"), this);
    cmdSendSMS->setObjectName(QStringLiteral("cmdSendSMS"));
    cmdEmailsUpdate = new QPushButton(QStringLiteral("Save Emails"), this);
    cmdEmailsUpdate->setObjectName(QStringLiteral("cmdEmailsUpdate"));
    // Starts disabled and is enabled by changed(). Its enabled state doubles as the
    // unsaved-changes flag in closeEvent.
    cmdEmailsUpdate->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdSendSMS, &QPushButton::clicked, this, &frmEmailList::showSmsFrame);
    connect(cmdEmailsUpdate, &QPushButton::clicked, this, &frmEmailList::saveEmails);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSendSMS);
    buttons->addStretch();
    buttons->addWidget(cmdEmailsUpdate);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstEmails, 1);
    layout->addWidget(fraSMS);
    layout->addLayout(buttons);

    fill();
}

// Used as the caption of the messages this window shows.
QString frmEmailList::title() const
{
    return windowTitle();
}

// A minimized window is restored rather than just shown, then raised and activated so it comes to
// the front.
void frmEmailList::bringUp()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void frmEmailList::fill()
{
    for (int r = 0; r < MasterEmailList::RowCount; ++r) {
        // The Mem column is 1-based: row 0 shows "1".
        lstEmails->setItem(r, MemColumn, cell(QString::number(r + 1)));
        for (int c = EmailColumn; c <= TimeColumn; ++c)
            lstEmails->setItem(r, c, cell(QString()));
        // showRow only sets text, so it depends on the items created just above.
        showRow(r);
    }
}

void frmEmailList::showRow(int r)
{
    // Redraws the three editable columns from m_list; the Mem column never changes after fill().
    const MasterEmailList::Row &row = m_list.row(r);
    lstEmails->item(r, EmailColumn)->setText(row.address);
    lstEmails->item(r, NameColumn)->setText(row.name);
    lstEmails->item(r, TimeColumn)->setText(row.time);
}

void frmEmailList::changed()
{
    cmdEmailsUpdate->setEnabled(true);
}

void frmEmailList::cellClicked(int row, int column)
{
    // A click elsewhere in the list keeps what was typed into the open editor.
    if (txtCell->isOpen() && (txtCell->row() != row || txtCell->column() != column) && !storeCellEditor())
        return;
    if (column == EmailColumn || column == NameColumn) {
        // Hides any open time frame without storing it, so only one editor shows at a time.
        picTime->hide();
        txtCell->open(row, column);
    } else if (column == TimeColumn) {
        openTimeEditor(row);
    }
}

bool frmEmailList::storeCellEditor()
{
    // Returns true when nothing is open or the text was stored, and false only for a refused
    // address.
    if (!txtCell->isOpen())
        return true;
    const int row = txtCell->row();
    if (txtCell->column() == EmailColumn) {
        const QString problem = MasterEmailList::addressProblem(txtCell->text().trimmed());
        if (!problem.isEmpty()) {
            // The editor stays open with what was typed, for the operator to mend or Esc.
            m_program.dialogs().message(problem, title(), Dialogs::Icon::Exclamation);
            return false;
        }
        // The address is stored trimmed, while a name is stored exactly as typed.
        m_list.setAddress(row, txtCell->text().trimmed());
    } else {
        m_list.setName(row, txtCell->text());
    }
    showRow(row);
    txtCell->close();
    changed();
    return true;
}

void frmEmailList::openTimeEditor(int row)
{
    // The text editor closes without storing here; cellClicked has already stored it when it was
    // on another cell.
    txtCell->close();
    m_timeRow = row;
    // Parses the cell's text, which showRow keeps equal to the time held in m_list.
    const EmailTimeWindow window = EmailTimeWindow::fromCell(lstEmails->item(row, TimeColumn)->text());
    m_timeBoxes[0]->setText(window.fromHour);
    m_timeBoxes[1]->setText(window.fromMinute);
    m_timeBoxes[2]->setText(window.toHour);
    m_timeBoxes[3]->setText(window.toMinute);
    QRadioButton *choice = window.choice == EmailTimeWindow::Choice::Always      ? optAlways
                           : window.choice == EmailTimeWindow::Choice::Specified ? optSpecified
                                                                                  : optNever;
    choice->setChecked(true);
    // Called directly because setChecked on a button that is already checked emits no toggled
    // signal, and the boxes would keep their old enabled state.
    timeChoiceChanged();

    // Over the cell, kept inside the window.
    const QRect rect = lstEmails->visualRect(lstEmails->model()->index(row, TimeColumn));
    QPoint at = lstEmails->viewport()->mapTo(this, rect.topLeft());
    // Example: a window 640 wide, a frame 200 wide and a cell at x 500 give x 440. The max(0, …)
    // keeps the upper bound from going negative when the frame is wider than the window, which
    // puts it at 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - picTime->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - picTime->height())));
    picTime->move(at);
    picTime->show();
    picTime->raise();
    choice->setFocus();
}

void frmEmailList::timeChoiceChanged()
{
    // The boxes are editable only under Specified. timeDone reads their text whatever the choice.
    for (QLineEdit *box : m_timeBoxes)
        box->setEnabled(optSpecified->isChecked());
}

void frmEmailList::timeDone()
{
    // m_timeRow is -1 while no frame is open, so a stray Enter after Escape or Done does nothing.
    if (m_timeRow < 0)
        return;
    EmailTimeWindow window;
    window.choice = optAlways->isChecked()      ? EmailTimeWindow::Choice::Always
                    : optSpecified->isChecked() ? EmailTimeWindow::Choice::Specified
                                                : EmailTimeWindow::Choice::Never;
    window.fromHour = m_timeBoxes[0]->text();
    window.fromMinute = m_timeBoxes[1]->text();
    window.toHour = m_timeBoxes[2]->text();
    window.toMinute = m_timeBoxes[3]->text();
    m_list.setTime(m_timeRow, window.text());
    showRow(m_timeRow);
    picTime->hide();
    // Marks the frame as closed for the guard above and for eventFilter's Escape.
    m_timeRow = -1;
    changed();
}

bool frmEmailList::eventFilter(QObject *watched, QEvent *event)
{
    const auto box = std::find(m_timeBoxes.begin(), m_timeBoxes.end(), watched);
    if (box != m_timeBoxes.end()) {
        QLineEdit *edit = *box;
        // Box positions 0 and 2 are hours; the others are minutes.
        const bool hour = box == m_timeBoxes.begin() || box == m_timeBoxes.begin() + 2;
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        else if (event->type() == QEvent::FocusOut)
            edit->setText(hour ? EmailTimeWindow::limitHour(edit->text()) : EmailTimeWindow::limitMinute(edit->text()));
    }
    // Checked for every watched control: Enter stores the time window and Escape drops it.
    // Returning true keeps the key from reaching the control.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            timeDone();
            return true;
        }
        if (key == Qt::Key_Escape) {
            picTime->hide();
            m_timeRow = -1;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QMenu &frmEmailList::popupMenu()
{
    // Cleared and filled again on each request.
    m_popup->clear();
    m_popup->addAction(QStringLiteral("Clear"), this, &frmEmailList::clearSelected);
    const int row = lstEmails->currentRow();
    // The test entry uses the current row, which can differ from the rows selected for "Clear".
    const QString address = row >= 0 ? m_list.row(row).address : QString();
    if (address.isEmpty()) {
        m_popup->addAction(QStringLiteral("No email to test"))->setEnabled(false);
    } else {
        QAction *test = m_popup->addAction(QStringLiteral("Send a test email to ") + address, this,
                                           [this, row] { sendTestEmail(row); });
        // Without a mailer the entry still shows, but it is disabled.
        test->setEnabled(m_mailer != nullptr);
    }
    return *m_popup;
}

void frmEmailList::clearSelected()
{
    // A refused address in the open editor stops the clear, and nothing changes.
    if (!storeCellEditor())
        return;
    QList<int> rows;
    // With row selection, selectedRows gives one index for each selected row.
    for (const QModelIndex &index : lstEmails->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty())
        return;
    m_list.clear(rows);
    for (const int r : std::as_const(rows))
        showRow(r);
    changed();
}

void frmEmailList::sendTestEmail(int row)
{
    // Bounds-checks the row, since it comes from a menu built earlier.
    const QString address = row >= 0 && row < MasterEmailList::RowCount ? m_list.row(row).address : QString();
    if (!m_mailer || address.isEmpty())
        return;
    // The site's own server, sender, login and TLS mode, as its alarm e-mails use them.
    OutgoingMail mail = SiteMailSettings(m_site.data().record.SMTPInfo).mail(OutgoingMail::Purpose::Message);
    // The site's own server, sender, login and TLS mode are used, as its alarm e-mails use them;
    // only the recipient, subject and body change.
    mail.recipients = OutgoingMail::recipientList(address);
    mail.subject = QStringLiteral("SMTP test email from ") + m_site.data().seeprom.SiteLabel;
    mail.body = TestBody;
    m_mailer->DoSendMessage(mail);
}

void frmEmailList::showSmsFrame()
{
    const int row = lstEmails->currentRow();
    // Prefills the phone number only when the current row holds an address with '@'. Otherwise the
    // box keeps its earlier text.
    if (row >= 0 && m_list.row(row).address.contains(u'@'))
        txtSMSPhone->setText(SmsCarriers::phoneOfAddress(m_list.row(row).address));
    fraSMS->show();
    txtSMSPhone->setFocus();
}

void frmEmailList::saveSms()
{
    const int row = lstEmails->currentRow();
    // Needs both a current row and a selection, though only the current row is changed.
    if (row < 0 || lstEmails->selectionModel()->selectedRows().isEmpty()) {
        m_program.dialogs().message(QStringLiteral("Please select an item in the list to update."),
                                    QStringLiteral("No selected email in the list found"), Dialogs::Icon::Information);
        return;
    }
    const SmsCarriers::Result result =
        SmsCarriers::address(cmbSMSCarrier->currentIndex(), txtSMSPhone->text(), txtCustomSMS->text());
    // A failed result is reported as the custom carrier address missing, and focus goes to that
    // field.
    if (!result.ok) {
        m_program.dialogs().message(SmsCarriers::CustomMissingText, title(), Dialogs::Icon::Exclamation);
        txtCustomSMS->setFocus();
        return;
    }
    m_list.setAddress(row, result.address);
    showRow(row);
    changed();
    fraSMS->hide();
}

void frmEmailList::saveEmails()
{
    if (!storeCellEditor())
        return;
    // store can refuse by the site's access level. listStored is emitted only on success.
    if (m_list.store(m_site.data().record.SMTPInfo, m_site.accessLevel()))
        emit listStored(m_site.SiteIndex());
    else
        m_program.dialogs().message(MasterEmailList::RefusalText, title(), Dialogs::Icon::Critical);
    // Disabled in either case, so a refused list is not stored again when the window closes.
    cmdEmailsUpdate->setEnabled(false);
}

void frmEmailList::closeEvent(QCloseEvent *event)
{
    // Unsaved changes are stored without asking. The close always goes ahead, and closed() follows
    // it.
    if (cmdEmailsUpdate->isEnabled())
        saveEmails();
    event->accept();
    emit closed();
}

void frmEmailList::changeEvent(QEvent *event)
{
    // A minimized window that becomes active is restored to its normal size.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isMinimized())
        showNormal();
    QWidget::changeEvent(event);
}
