/*
 * Chooses the first step after start-up: the user window, an immediate login, or the login window.
 */
#include "StartupLogin.h"

#include "AutoLogin.h"
#include "vqUserColl.h"

StartupLogin::Decision StartupLogin::decide(const vqUserColl &users, const QString &wizardCreatedUser,
                                            const QString &optionsFile)
{
    // Without users or without a super administrator, the user window comes first, before the
    // wizard's user or auto-login are considered.
    if (users.CountUsers() == 0 || !users.superExists())
        return {Step::ShowUserWindow, {}};
    // An account the wizard has just created logs in under its stored spelling, ahead of
    // auto-login.
    if (!wizardCreatedUser.isEmpty() && users.nameInUse(wizardCreatedUser))
        return {Step::LogIn, users.userName(users.userExists(wizardCreatedUser))};
    const QString remembered = AutoLogin::userToLogIn(users, optionsFile);
    if (!remembered.isEmpty())
        return {Step::LogIn, remembered};
    return {Step::ShowLogin, {}};
}

bool StartupLogin::offerWizard(const vqUserColl &users)
{
    return users.CountUsers() == 0;
}

bool StartupLogin::mayContinue(const vqUserColl &users, const QString &currentUser)
{
    return !currentUser.isEmpty() && users.superExists();
}
