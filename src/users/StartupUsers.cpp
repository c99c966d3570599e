/*
 * Runs start-up's account steps in a fixed order: the wizard is offered only when
 * StartupLogin::offerWizard allows it and the user agrees, then StartupLogin::decide picks a
 * direct login, the login window or the user window, and last StartupLogin::mayContinue judges
 * whether the program goes on. The wizard's outcome feeds decide() and is also returned in
 * Outcome.
 */
#include "StartupUsers.h"

#include "Dialogs.h"
#include "Program.h"
#include "StartupLogin.h"
#include "UserSession.h"
#include "vqUserColl.h"

StartupUsers::Outcome StartupUsers::run(UserSession &session, StartupWindows &windows)
{
    Program &program = session.program();
    const vqUserColl &users = session.users();
    Outcome outcome;
    if (StartupLogin::offerWizard(users)
        && program.dialogs().question(QStringLiteral("Would you like to run the wizard?"),
                                      QStringLiteral("No users found")))
        outcome.wizard = windows.runWizard();

    const StartupLogin::Decision decision = StartupLogin::decide(users, outcome.wizard.createdUser,
                                                                 session.optionsFile());
    switch (decision.step) {
    case StartupLogin::Step::LogIn:
        program.currentUser = decision.userName;
        // Logged after currentUser is set, so the entry carries the new account and its level; a
        // non-empty wizard user means the wizard's account was the one taken.
        session.audit(QStringLiteral("Login"),
                      outcome.wizard.createdUser.isEmpty() ? QStringLiteral("remembered user")
                                                           : QStringLiteral("wizard"),
                      QStringLiteral("accepted"));
        break;
    case StartupLogin::Step::ShowLogin:
        windows.runLoginWindow();
        break;
    case StartupLogin::Step::ShowUserWindow:
        windows.runUserWindow();
        break;
    }
    // Checked after whichever step ran, against the current user as it then stands.
    outcome.proceed = StartupLogin::mayContinue(users, program.currentUser);
    return outcome;
}
