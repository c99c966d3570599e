/*
 * Runs each start-up user window modally on the stack; exec returns only when the window closes.
 */
#include "ModalUserWindows.h"

#include "LocalUserAccounts.h"
#include "frmLocalUser.h"
#include "frmLogin.h"

ModalUserWindows::ModalUserWindows(UserSession &session, frmWizard::Ports ports)
    : m_session(session), m_ports(std::move(ports))
{
}

WizardOutcome ModalUserWindows::runWizard()
{
    frmWizard wizard(m_session, m_ports);
    wizard.exec();
    return wizard.outcome();
}

void ModalUserWindows::runLoginWindow()
{
    frmLogin login(m_session);
    login.exec();
}

void ModalUserWindows::runUserWindow()
{
    // There is no site and no save callback, so a new Controller gets no restriction pair here.
    LocalUserAccounts accounts(m_session, nullptr, {});
    frmLocalUser window(accounts);
    window.exec();
}
