/*
 * Helpers for the first-use wizard: the factory access code from the options file, the minimum
 * length of the three fields, and the creation of the first Super Administrator together with the
 * security key.
 */
#include "WizardSetup.h"

#include "AccessLevels.h"
#include "IniFile.h"
#include "vqUserColl.h"

namespace {
constexpr int MinFieldLength = 5;
}

QString WizardSetup::factoryAccessCode(const QString &optionsFile)
{
    const QString code = ReadIniValue(QStringLiteral("KorvoController"), QLatin1String(FactoryAccessCodeKey),
                                      optionsFile)
                             .trimmed();
    // A missing key or one that is only blanks falls back to DefaultFactoryAccessCode.
    return code.isEmpty() ? QLatin1String(DefaultFactoryAccessCode) : code;
}

QString WizardSetup::validate(const QString &name, const QString &password, const QString &securityCode)
{
    // Each field counts after trimming, and the first field that is too short gives the single
    // shared message.
    for (const QString &field : {name, password, securityCode}) {
        if (field.trimmed().size() < MinFieldLength)
            return QStringLiteral("Username/Password cannot be blank and must be at least 5 characters long.");
    }
    return {};
}

bool WizardSetup::createSuperAdministrator(vqUserColl &users, const QString &name, const QString &password,
                                           const QString &securityCode, const QDateTime &now, Dialogs &dialogs)
{
    UserEntry entry;
    entry.userName = name;
    entry.password = password;
    entry.AccessLevel = AccessLevels::SuperAdministrator;
    entry.CreatedBy = QLatin1String(InitialInstall);
    entry.DateCreated = now;
    // The security key is set only after the account has been stored, so a refused entry leaves
    // the key unchanged.
    if (!users.UpdateUser(entry, dialogs))
        return false;
    users.securityKey = securityCode;
    return true;
}
