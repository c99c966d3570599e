#pragma once

#include "StartupWindows.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class UserSession;

// "Initial Setup": the first super administrator, the security key, and the unit's serial
// port and access code that start-up then gives to the first site.
class frmWizard : public QDialog
{
    Q_OBJECT
public:
    // ports(scan) lists the serial ports ("Com1" …); with scan only those that open.
    using PortLister = std::function<QStringList(bool scan)>;

    frmWizard(UserSession &session, PortLister ports, QWidget *parent = nullptr);

    WizardOutcome outcome() const { return m_outcome; }

    QLineEdit *userNameBox() const { return m_txtUserName; }
    QLineEdit *passwordBox() const { return m_txtPassword; }
    QLineEdit *securityCodeBox() const { return m_txtSecurity; }
    QLineEdit *accessCodeBox() const { return m_txtAccessCode; }
    QComboBox *portList() const { return m_cmbPort; }
    QPushButton *filterButton() const { return m_cmdFilter; }
    QPushButton *proceedButton() const { return m_cmdProceed; }
    QPushButton *cancelButton() const { return m_cmdCancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void filter();
    void proceed();
    void showPorts(const QStringList &ports);

    UserSession &m_session;
    PortLister m_ports;
    WizardOutcome m_outcome;
    QLineEdit *m_txtUserName;
    QLineEdit *m_txtPassword;
    QLineEdit *m_txtSecurity;
    QLineEdit *m_txtAccessCode;
    QComboBox *m_cmbPort;
    QPushButton *m_cmdFilter;
    QPushButton *m_cmdProceed;
    QPushButton *m_cmdCancel;
};
