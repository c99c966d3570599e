/*
 * Runs the first-use setup: it validates the super administrator's name, password and site
 * security code through WizardSetup, creates the account, makes it the current user and saves the
 * users file. The serial ports come through the Ports callbacks: list fills the combo and choose
 * turns the chosen label into a port number. The port number, the access code and the created user
 * are kept in m_outcome, for the caller to read after the dialog is accepted.
 */
#include "frmWizard.h"

#include "Clock.h"
#include "Dialogs.h"
#include "Program.h"
#include "UserSession.h"
#include "WindowPlacement.h"
#include "WizardSetup.h"
#include "vqUserColl.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmWizard::frmWizard(UserSession &session, Ports ports, QWidget *parent)
    : QDialog(parent), m_session(session), m_ports(std::move(ports)), m_txtUserName(new QLineEdit(this)),
      m_txtPassword(new QLineEdit(this)), m_txtSecurity(new QLineEdit(this)), m_txtAccessCode(new QLineEdit(this)),
      m_cmbPort(new QComboBox(this)), m_cmdRefresh(new QPushButton(QStringLiteral("Refresh"), this)),
      m_cmdProceed(new QPushButton(QStringLiteral("Proceed"), this)),
      m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("Initial Setup"));
    m_txtUserName->setObjectName(QStringLiteral("txtUserName"));
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_txtSecurity->setObjectName(QStringLiteral("txtSecurity"));
    m_txtAccessCode->setObjectName(QStringLiteral("txtAccessCode"));
    // Prefilled from the options file, or WizardSetup's default when that setting is absent.
    m_txtAccessCode->setText(WizardSetup::factoryAccessCode(session.optionsFile()));
    m_cmbPort->setObjectName(QStringLiteral("cmbPort"));
    m_cmdProceed->setDefault(true);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Username (SUPER Admin):"), m_txtUserName);
    fields->addRow(QStringLiteral("Password (SUPER Admin):"), m_txtPassword);
    fields->addRow(QStringLiteral("Site security code:"), m_txtSecurity);
    fields->addRow(QStringLiteral("Access code (SUPER Admin):"), m_txtAccessCode);
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(m_cmbPort, 1);
    portRow->addWidget(m_cmdRefresh);
    fields->addRow(QStringLiteral("Serial port number:"), portRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdProceed);
    buttons->addWidget(m_cmdCancel);
    auto *column = new QVBoxLayout(this);
    column->addLayout(fields);
    column->addLayout(buttons);

    // Fills the ports before the Refresh connection, so the combo is not empty on first show.
    showPorts();
    connect(m_cmdRefresh, &QPushButton::clicked, this, &frmWizard::showPorts);
    connect(m_cmdProceed, &QPushButton::clicked, this, &frmWizard::proceed);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmWizard::showEvent(QShowEvent *event)
{
    WindowPlacement::centreOnScreen(*this);
    QDialog::showEvent(event);
}

void frmWizard::showPorts()
{
    // Remembered by its text so that a refresh keeps the same port chosen when it is still listed.
    const QString chosen = m_cmbPort->currentText();
    m_cmbPort->clear();
    // With no list callback the combo stays empty.
    if (m_ports.list)
        m_cmbPort->addItems(m_ports.list());
    const int again = m_cmbPort->findText(chosen);
    if (again >= 0)
        m_cmbPort->setCurrentIndex(again);
}

void frmWizard::proceed()
{
    Program &program = m_session.program();
    // The name, password and code are validated as typed; validate trims them to count their
    // characters.
    const QString problem = WizardSetup::validate(m_txtUserName->text(), m_txtPassword->text(), m_txtSecurity->text());
    if (!problem.isEmpty()) {
        program.dialogs().message(problem, QString(), Dialogs::Icon::Information);
        return;
    }
    // Only the name is trimmed; the password and security code are passed as typed.
    const QString name = m_txtUserName->text().trimmed();
    vqUserColl &users = m_session.users();
    if (!WizardSetup::createSuperAdministrator(users, name, m_txtPassword->text(), m_txtSecurity->text(),
                                               program.clock().now(), program.dialogs()))
        return;
    // Takes the name in the stored spelling by looking it up without regard to case; an index of 0
    // would give an empty name.
    program.currentUser = users.userName(users.userExists(name));
    m_session.audit(QStringLiteral("User account add"),
                    QStringLiteral("account %1, level Super Administrator (wizard)").arg(name),
                    m_session.saveUsers() ? QStringLiteral("saved") : QStringLiteral("not saved"));
    m_outcome.createdUser = program.currentUser;
    // Without a choose callback the port number is 0.
    m_outcome.portNumber = m_ports.choose ? m_ports.choose(m_cmbPort->currentText()) : 0;
    m_outcome.accessCode = m_txtAccessCode->text();
    accept();
}
