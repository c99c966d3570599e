#pragma once

#include "AccessLevels.h"
#include "StoredPassword.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One local account as the program keeps it.
struct UserAccount
{
    QString userName;
    StoredPassword Password;
    qint16 AccessLevel = AccessLevels::Reader;
    QString CreatedBy; // the creating user's name, or "Initial Install"
    QDateTime DateCreated;
    QByteArray autoLoginDigest; // digest of the token that logs this account in at start; empty = none
};

// An account as the user window or the wizard hands it over: the password in the clear as
// typed, where an empty password keeps the one stored for an existing account.
struct UserEntry
{
    QString userName;
    QString password;
    qint16 AccessLevel = AccessLevels::Reader;
    QString CreatedBy;
    QDateTime DateCreated;
};
