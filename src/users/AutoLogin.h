#pragma once

#include <QByteArray>
#include <QString>

class vqUserColl;

// "Log in without asking at the next start". The options file names the user ("LastUser")
// and holds a secret token ("LastUserToken"); the account keeps the token's digest. Only
// both together log anybody in, so editing the options file alone logs nobody in.
// remember() and forget() change the account's digest: save the users file afterwards.
namespace AutoLogin {

inline constexpr const char *Section = "KorvoController";
inline constexpr const char *LastUserKey = "LastUser";
inline constexpr const char *TokenKey = "LastUserToken";

// Issues a new token for the account and writes both keys; false when the account is unknown
// or the options file could not be written.
bool remember(vqUserColl &users, const QString &name, const QString &optionsFile);
// Writes empty keys and withdraws the token of the user named there.
void forget(vqUserColl &users, const QString &optionsFile);
// True when "LastUser" is not empty (the options window shows it as "Auto Login last user").
bool isOn(const QString &optionsFile);
// The account to log in without a password (its stored spelling), or "" when "LastUser" is
// empty, names no account, or comes without the account's token.
QString userToLogIn(const vqUserColl &users, const QString &optionsFile);

} // namespace AutoLogin
