/*
 * Shows the local accounts and edits them through LocalUserAccounts, which decides what is
 * allowed, stores the changes and supplies the caption, the level choices and the list entries.
 * Each change to the accounts ends in refill, which rebuilds the list and reselects a name, and
 * refill calls showSelected, which loads that account into the fields and enables or disables the
 * buttons. Relay restrictions are edited in m_draft, opened from the current site for one user,
 * and are written back only when Save is pressed. The key frame is shown only while the Super
 * Administrator level is chosen.
 */
#include "frmLocalUser.h"

#include "AccessLevels.h"
#include "Dialogs.h"
#include "LocalUserAccounts.h"
#include "Program.h"
#include "UserSession.h"
#include "WindowPlacement.h"
#include "vqUserColl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Makes a masked line edit with the given object name, for the password and security key boxes.
QLineEdit *passwordEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}
} // namespace

// All child widgets are parented to the dialog, so Qt deletes them with it; the restriction
// widgets are made later, inside makeRestrictionsFrame.
frmLocalUser::frmLocalUser(LocalUserAccounts &accounts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_accounts(accounts), m_lstUsers(new QListWidget(this)),
      m_txtUserName(new QLineEdit(this)), m_txtPassword(passwordEdit(this, "txtPassword")),
      m_txtConfirm(passwordEdit(this, "txtConfirm")), m_cmbLevel(new QComboBox(this)),
      m_fraKey(new QGroupBox(this)), m_txtKey(passwordEdit(this, "txtKey")),
      m_txtKeyConfirm(passwordEdit(this, "txtKeyConfirm")), m_lblDetails(new QLabel(this)),
      m_cmdAdd(new QPushButton(QStringLiteral("Add/Update"), this)),
      m_cmdRemove(new QPushButton(QStringLiteral("Remove"), this)),
      m_cmdRestrictions(new QPushButton(QStringLiteral("Restrictions"), this)),
      m_cmdExit(new QPushButton(QStringLiteral("Exit"), this))
{
    setObjectName(QStringLiteral("frmLocalUser"));
    m_lstUsers->setObjectName(QStringLiteral("lstUsers"));
    m_txtUserName->setObjectName(QStringLiteral("txtUserName"));
    m_cmbLevel->setObjectName(QStringLiteral("cmbLevel"));
    m_lblDetails->setObjectName(QStringLiteral("lblDetails"));
    m_cmdAdd->setDefault(true);

    // The key's frame keeps its place while hidden, so the window does not change size with the level.
    QSizePolicy keyPolicy = m_fraKey->sizePolicy();
    keyPolicy.setRetainSizeWhenHidden(true);
    m_fraKey->setSizePolicy(keyPolicy);
    auto *keyFields = new QFormLayout(m_fraKey);
    keyFields->addRow(QStringLiteral("Security Key:"), m_txtKey);
    keyFields->addRow(QStringLiteral("Confirm:"), m_txtKeyConfirm);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("User Name:"), m_txtUserName);
    fields->addRow(QStringLiteral("Password:"), m_txtPassword);
    fields->addRow(QStringLiteral("Confirm:"), m_txtConfirm);
    fields->addRow(QStringLiteral("Access Level:"), m_cmbLevel);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_cmdAdd, m_cmdRemove, m_cmdRestrictions, m_cmdExit})
        buttons->addWidget(button);

    auto *left = new QVBoxLayout;
    left->addWidget(m_lstUsers, 1);
    left->addWidget(m_lblDetails);
    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(m_fraKey);
    right->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    // The restrictions frame is built here, so its members are set before any slot can use them;
    // it starts hidden, to the right of the fields.
    top->addWidget(makeRestrictionsFrame());
    auto *column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addLayout(buttons);

    // The levels are filled and preselected before the signals are connected below, so levelChosen
    // does not run for them.
    m_cmbLevel->addItems(m_accounts.levelChoices());
    m_cmbLevel->setCurrentText(m_accounts.preselectedLevel());
    // Lets eventFilter see the keys typed in the user list.
    m_lstUsers->installEventFilter(this);

    connect(m_lstUsers, &QListWidget::currentRowChanged, this, &frmLocalUser::showSelected);
    connect(m_cmbLevel, &QComboBox::currentTextChanged, this, &frmLocalUser::levelChosen);
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmLocalUser::addOrUpdate);
    connect(m_cmdRemove, &QPushButton::clicked, this, &frmLocalUser::removeSelected);
    connect(m_cmdRestrictions, &QPushButton::clicked, this, &frmLocalUser::openRestrictions);
    connect(m_cmdExit, &QPushButton::clicked, this, &QWidget::close);
    // Called directly because the preselection above was made before the connection, so the key
    // frame's visibility would not otherwise match the level.
    levelChosen();
    // An empty name matches no entry, so the first account is selected, or none when the list is
    // empty.
    refill(QString());
}

// Builds the channel list, the Raise and Lower boxes and Save inside a hidden group box, and
// returns it for the layout.
QWidget *frmLocalUser::makeRestrictionsFrame()
{
    m_fraRestrictions = new QGroupBox(this);
    m_fraRestrictions->setObjectName(QStringLiteral("fraRestrictions"));
    m_lstChannels = new QListWidget(m_fraRestrictions);
    m_lstChannels->setObjectName(QStringLiteral("lstChannels"));
    m_chkRaise = new QCheckBox(QStringLiteral("Raise"), m_fraRestrictions);
    m_chkRaise->setObjectName(QStringLiteral("chkRaise"));
    m_chkLower = new QCheckBox(QStringLiteral("Lower"), m_fraRestrictions);
    m_chkLower->setObjectName(QStringLiteral("chkLower"));
    m_cmdSave = new QPushButton(QStringLiteral("Save"), m_fraRestrictions);
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    auto *column = new QVBoxLayout(m_fraRestrictions);
    column->addWidget(m_lstChannels, 1);
    column->addWidget(m_chkRaise);
    column->addWidget(m_chkLower);
    column->addWidget(m_cmdSave);
    m_fraRestrictions->hide();

    connect(m_lstChannels, &QListWidget::currentRowChanged, this, &frmLocalUser::showChannel);
    // Ticking a box changes only the draft, for the channel at the selected row plus one (row 0 is
    // channel 1).
    connect(m_chkRaise, &QCheckBox::clicked, this,
            [this](bool on) { m_draft.setRaiseAllowed(m_lstChannels->currentRow() + 1, on); });
    connect(m_chkLower, &QCheckBox::clicked, this,
            [this](bool on) { m_draft.setLowerAllowed(m_lstChannels->currentRow() + 1, on); });
    connect(m_cmdSave, &QPushButton::clicked, this, &frmLocalUser::saveRestrictions);
    return m_fraRestrictions;
}

// Centres the dialog each time it is shown, before Qt shows it.
void frmLocalUser::showEvent(QShowEvent *event)
{
    WindowPlacement::centreOnScreen(*this);
    QDialog::showEvent(event);
}

// Return or Enter in the user list removes the selected account; returning true keeps the key from
// the list and from the default Add/Update button.
bool frmLocalUser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lstUsers && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            removeSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reloads everything that depends on the accounts: caption, level lock, list entries and
// selection.
void frmLocalUser::refill(const QString &select)
{
    setWindowTitle(m_accounts.caption());
    m_cmbLevel->setEnabled(!m_accounts.levelLocked());
    m_lstUsers->clear();
    m_lstUsers->addItems(m_accounts.listEntries());
    int row = 0;
    // Compares the name part of each entry, ignoring case; the last match wins and row stays 0
    // when none matches.
    for (int i = 0; i < m_lstUsers->count(); ++i) {
        if (AccessLevels::nameOfListEntry(m_lstUsers->item(i)->text()).compare(select, Qt::CaseInsensitive) == 0)
            row = i;
    }
    m_lstUsers->setCurrentRow(m_lstUsers->count() ? row : -1);
    // Called directly because an empty list keeps row -1, which does not fire currentRowChanged.
    showSelected();
}

// The name part of the current entry, or empty when no row is selected.
QString frmLocalUser::selectedName() const
{
    const QListWidgetItem *item = m_lstUsers->currentItem();
    return item ? AccessLevels::nameOfListEntry(item->text()) : QString();
}

// Loads the selected account into the fields; with no selection the user name and level are left
// as they are.
void frmLocalUser::showSelected()
{
    const QString name = selectedName();
    const vqUserColl &users = m_accounts.users();
    // The password boxes are cleared for every selection, so a stored password is never shown, and
    // empty boxes keep it when the account is stored.
    m_txtPassword->clear();
    m_txtConfirm->clear();
    if (name.isEmpty()) {
        m_lblDetails->clear();
    } else {
        m_txtUserName->setText(name);
        const QString level = AccessLevels::listName(users.userAl(name));
        // The level is chosen only if the combo offers it; otherwise the combo keeps its current
        // level.
        if (m_cmbLevel->findText(level) >= 0)
            m_cmbLevel->setCurrentText(level);
        m_lblDetails->setText(users.userDetails(name));
    }
    // The controllers decide per name, including for the empty name when nothing is selected.
    m_cmdRemove->setEnabled(m_accounts.removeEnabled(name));
    m_cmdRestrictions->setEnabled(m_accounts.restrictionsEnabled(name));
}

void frmLocalUser::levelChosen()
{
    // Shows the key fields only for the Super Administrator level; hidden, the frame keeps its
    // space.
    const bool super = AccessLevels::fromListName(m_cmbLevel->currentText()) == AccessLevels::SuperAdministrator;
    m_fraKey->setVisible(super);
}

void frmLocalUser::clearFields()
{
    for (QLineEdit *edit : {m_txtUserName, m_txtPassword, m_txtConfirm, m_txtKey, m_txtKeyConfirm})
        edit->clear();
}

// Hands every field to LocalUserAccounts, which checks and stores them; on refusal the fields stay
// as typed so they can be corrected.
void frmLocalUser::addOrUpdate()
{
    const UserFormCheck::Form form{m_txtUserName->text(), m_txtPassword->text(), m_txtConfirm->text(),
                                   m_cmbLevel->currentText(), m_txtKey->text(), m_txtKeyConfirm->text()};
    if (!m_accounts.addOrUpdate(form))
        return;
    clearFields();
    // The offered levels can change after a store; the combo is rebuilt when their number differs,
    // and clearing it fires levelChosen.
    if (m_cmbLevel->count() != m_accounts.levelChoices().size()) {
        m_cmbLevel->clear();
        m_cmbLevel->addItems(m_accounts.levelChoices());
    }
    // Reselects the stored account by its trimmed name, so its level and details show.
    refill(form.userName.trimmed());
}

// Removes the selected account and keeps the selection near where it was.
void frmLocalUser::removeSelected()
{
    // Read before refill, which moves the selection to the first row.
    const int row = m_lstUsers->currentRow();
    if (!m_accounts.remove(selectedName()))
        return;
    clearFields();
    refill(QString());
    // For example, removing the third of three entries leaves two, so row 2 becomes min(2, 1) = 1,
    // the new last entry; an emptied list gives -1, no selection.
    m_lstUsers->setCurrentRow(qMin(row, m_lstUsers->count() - 1));
}

// Loads the selected user's restrictions from the current site into the draft and lists one row
// per channel, numbered from 1.
void frmLocalUser::openRestrictions()
{
    const QString name = selectedName();
    if (!m_accounts.restrictionsEnabled(name))
        return;
    m_draft.open(*m_accounts.site(), name);
    m_fraRestrictions->setTitle(QLatin1Char('\'') + name + QStringLiteral("' Restrictions"));
    m_lstChannels->clear();
    for (int channel = 1; channel <= m_draft.channelCount(); ++channel)
        m_lstChannels->addItem(QStringLiteral("Channel ") + QString::number(channel));
    m_fraRestrictions->show();
    // Selects the first channel when there is one; showChannel is called directly because no row
    // change fires when there are no channels.
    m_lstChannels->setCurrentRow(m_draft.channelCount() ? 0 : -1);
    showChannel();
}

// Channel numbers are 1-based, so row 0 is channel 1.
void frmLocalUser::showChannel()
{
    const int channel = m_lstChannels->currentRow() + 1;
    m_chkRaise->setChecked(m_draft.raiseAllowed(channel));
    m_chkLower->setChecked(m_draft.lowerAllowed(channel));
}

// Writes the draft to the current site only when a site is set; the frame is hidden either way.
void frmLocalUser::saveRestrictions()
{
    if (m_accounts.site())
        m_draft.save(*m_accounts.site());
    m_fraRestrictions->hide();
}

// Esc, the close box and Exit all arrive here. While no super administrator exists, answering OK
// keeps the window open to create one; Cancel closes it.
void frmLocalUser::reject()
{
    if (!m_accounts.users().superExists()
        && m_accounts.program().dialogs().question(
            QStringLiteral("At least one Super Administrator account must be created.  Press OK to create Super "
                           "Admin account or Cancel to exit the program."),
            QStringLiteral("Incomplete Configuration.")))
        return;
    QDialog::reject();
}
