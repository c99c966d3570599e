#pragma once

#include "GlobalHold.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class UserSession;

// "Korvocontroller Login": name and password, and whether to log this user in without asking
// at the next start. While it is open no site sends commands.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogin(UserSession &session, QWidget *parent = nullptr);

    QLineEdit *userNameBox() const { return m_txtUserName; }
    QLineEdit *passwordBox() const { return m_txtPassword; }
    QCheckBox *doNotAskAgainBox() const { return m_chkDoNotAsk; }
    QPushButton *okButton() const { return m_cmdOK; }
    QPushButton *cancelButton() const { return m_cmdCancel; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ok();

    UserSession &m_session;
    QLineEdit *m_txtUserName;
    QLineEdit *m_txtPassword;
    QCheckBox *m_chkDoNotAsk;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
    // Held from the window's showing to its end.
    std::optional<GlobalHold> m_hold;
};
