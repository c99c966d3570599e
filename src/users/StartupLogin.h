#pragma once

#include <QString>

class vqUserColl;

// Who is logged in when the program starts, once the users are loaded and the wizard has run
// or been declined.
class StartupLogin
{
public:
    enum class Step { LogIn, ShowLogin, ShowUserWindow };

    struct Decision
    {
        Step step = Step::ShowLogin;
        QString userName; // for LogIn
    };

    // The wizard's new super administrator is logged in; otherwise the account that the
    // options file's automatic login proves (name and token); otherwise the login window.
    // Without any super administrator the user window comes instead.
    static Decision decide(const vqUserColl &users, const QString &wizardCreatedUser, const QString &optionsFile);

    // Before deciding: with no account at all, start-up first offers the wizard.
    static bool offerWizard(const vqUserColl &users);
    // After the login or the user window: without a current user or a super administrator
    // the program ends.
    static bool mayContinue(const vqUserColl &users, const QString &currentUser);
};
