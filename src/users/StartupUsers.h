#pragma once

#include "StartupWindows.h"

class UserSession;

// Start-up's users steps: offer the wizard when there is no account, then log somebody in
// (the wizard's new account, the remembered one, or through the login window), or open the
// user window when no super administrator exists.
class StartupUsers
{
public:
    struct Outcome
    {
        bool proceed = false; // false: nobody is logged in or no super administrator exists; the program ends
        WizardOutcome wizard;
    };

    static Outcome run(UserSession &session, StartupWindows &windows);
};
