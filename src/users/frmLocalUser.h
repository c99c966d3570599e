/*
 * Declares the dialog that lists, adds, updates and removes local accounts and edits relay
 * restrictions per channel. Every child widget is exposed read-only through its accessor, and
 * every change to the accounts is made through the LocalUserAccounts reference. Restriction edits
 * go to a RestrictionDraft member until they are saved.
 */
#pragma once

#include "RestrictionDraft.h"

#include <QDialog>

class LocalUserAccounts;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The local user accounts: list, add, update and remove accounts, and the relay restrictions
// of Controllers on the current site. A stored password is never shown: empty password boxes
// keep it.
class frmLocalUser : public QDialog
{
    Q_OBJECT
public:
    explicit frmLocalUser(LocalUserAccounts &accounts, QWidget *parent = nullptr);

    // The accessors expose the dialog's own child widgets, which are owned through their Qt
    // parent; callers must not delete them.
    QListWidget *userList() const { return m_lstUsers; }
    QLineEdit *userNameBox() const { return m_txtUserName; }
    QLineEdit *passwordBox() const { return m_txtPassword; }
    QLineEdit *confirmationBox() const { return m_txtConfirm; }
    QComboBox *levelList() const { return m_cmbLevel; }
    QGroupBox *keyFrame() const { return m_fraKey; }
    QLineEdit *keyBox() const { return m_txtKey; }
    QLineEdit *keyConfirmationBox() const { return m_txtKeyConfirm; }
    QLabel *detailsLabel() const { return m_lblDetails; }
    QPushButton *addButton() const { return m_cmdAdd; }
    QPushButton *removeButton() const { return m_cmdRemove; }
    QPushButton *restrictionsButton() const { return m_cmdRestrictions; }
    QPushButton *exitButton() const { return m_cmdExit; }
    QGroupBox *restrictionsFrame() const { return m_fraRestrictions; }
    QListWidget *channelList() const { return m_lstChannels; }
    QCheckBox *raiseBox() const { return m_chkRaise; }
    QCheckBox *lowerBox() const { return m_chkLower; }
    QPushButton *saveRestrictionsButton() const { return m_cmdSave; }

    // Closing while no super administrator exists asks first, and may keep the window open.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeRestrictionsFrame();
    void refill(const QString &select);
    void showSelected();
    void levelChosen();
    void addOrUpdate();
    void removeSelected();
    void openRestrictions();
    void showChannel();
    void saveRestrictions();
    QString selectedName() const;
    void clearFields();

    // Held by reference, so the accounts object must outlive the dialog.
    LocalUserAccounts &m_accounts;
    // Holds the restrictions of one user and site from openRestrictions until saveRestrictions
    // writes them.
    RestrictionDraft m_draft;
    QListWidget *m_lstUsers;
    QLineEdit *m_txtUserName;
    QLineEdit *m_txtPassword;
    QLineEdit *m_txtConfirm;
    QComboBox *m_cmbLevel;
    QGroupBox *m_fraKey;
    QLineEdit *m_txtKey;
    QLineEdit *m_txtKeyConfirm;
    QLabel *m_lblDetails;
    QPushButton *m_cmdAdd;
    QPushButton *m_cmdRemove;
    QPushButton *m_cmdRestrictions;
    QPushButton *m_cmdExit;
    // Null until makeRestrictionsFrame runs from the constructor; set from then on.
    QGroupBox *m_fraRestrictions = nullptr;
    QListWidget *m_lstChannels = nullptr;
    QCheckBox *m_chkRaise = nullptr;
    QCheckBox *m_chkLower = nullptr;
    QPushButton *m_cmdSave = nullptr;
};
