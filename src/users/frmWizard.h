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
    // The serial ports as the port lists show them, and the number a shown port is chosen as
    // (a new adapter is given one then).
    struct Ports
    {
        std::function<QStringList()> list;
        std::function<int(const QString &label)> choose;
    };

    frmWizard(UserSession &session, Ports ports, QWidget *parent = nullptr);

    WizardOutcome outcome() const { return m_outcome; }

    QLineEdit *userNameBox() const { return m_txtUserName; }
    QLineEdit *passwordBox() const { return m_txtPassword; }
    QLineEdit *securityCodeBox() const { return m_txtSecurity; }
    QLineEdit *accessCodeBox() const { return m_txtAccessCode; }
    QComboBox *portList() const { return m_cmbPort; }
    QPushButton *refreshButton() const { return m_cmdRefresh; }
    QPushButton *proceedButton() const { return m_cmdProceed; }
    QPushButton *cancelButton() const { return m_cmdCancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void proceed();
    void showPorts();

    UserSession &m_session;
    Ports m_ports;
    WizardOutcome m_outcome;
    QLineEdit *m_txtUserName;
    QLineEdit *m_txtPassword;
    QLineEdit *m_txtSecurity;
    QLineEdit *m_txtAccessCode;
    QComboBox *m_cmbPort;
    QPushButton *m_cmdRefresh;
    QPushButton *m_cmdProceed;
    QPushButton *m_cmdCancel;
};
