#pragma once

#include "StartupWindows.h"
#include "frmWizard.h"

class UserSession;

// Start-up's user windows as the program shows them: each one modal, on top of nothing, run
// until it closes. The sites do not exist yet, so the user window works on no site.
class ModalUserWindows : public StartupWindows
{
public:
    ModalUserWindows(UserSession &session, frmWizard::Ports ports);

    WizardOutcome runWizard() override;
    void runLoginWindow() override;
    void runUserWindow() override;

private:
    UserSession &m_session;
    frmWizard::Ports m_ports;
};
