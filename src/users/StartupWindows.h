#pragma once

#include <QString>

// What the first-use wizard hands back to start-up.
struct WizardOutcome
{
    QString createdUser; // empty when no super administrator was made
    int portNumber = 0; // the chosen serial port, 0 for none
    QString accessCode; // the super administrator's access code for the unit
};

// The three windows start-up may show, each run to its end before the call returns. The
// program shows the real windows modally; a test answers with scripted outcomes.
class StartupWindows
{
public:
    virtual ~StartupWindows() = default;

    virtual WizardOutcome runWizard() = 0;
    virtual void runLoginWindow() = 0;
    virtual void runUserWindow() = 0;
};
