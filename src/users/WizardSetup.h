#pragma once

#include <QDateTime>
#include <QString>

class Dialogs;
class vqUserColl;

// The rules of the first-use wizard: what it offers, what it accepts and what it makes.
class WizardSetup
{
public:
    // The unit's factory super-administrator access code, offered pre-filled. It is a setting
    // ("FactoryAccessCode" in the options file) so that it can follow the units in use; this
    // is its value when the setting is absent.
    static constexpr const char *FactoryAccessCodeKey = "FactoryAccessCode";
    static constexpr const char *DefaultFactoryAccessCode = "40617395";
    static constexpr const char *InitialInstall = "Initial Install";

    static QString factoryAccessCode(const QString &optionsFile);

    // "" when the name, password and security code each hold at least 5 characters after
    // trimming; else the message to show.
    static QString validate(const QString &name, const QString &password, const QString &securityCode);

    // Makes the super administrator and sets the security key; false when the account was not
    // stored. The caller then makes the name the current user and saves the users file.
    static bool createSuperAdministrator(vqUserColl &users, const QString &name, const QString &password,
                                         const QString &securityCode, const QDateTime &now, Dialogs &dialogs);
};
