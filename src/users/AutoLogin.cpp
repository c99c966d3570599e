/*
 * Keeps the auto-login name and token in the options file and the token's digest in the user
 * collection. remember() and forget() change both sides, and userToLogIn() needs the two to agree.
 */
#include "AutoLogin.h"

#include "IniFile.h"
#include "vqUserColl.h"

namespace AutoLogin {

namespace {
QString read(const char *key, const QString &optionsFile)
{
    return ReadIniValue(QLatin1String(Section), QLatin1String(key), optionsFile);
}
bool write(const char *key, const QString &value, const QString &optionsFile)
{
    return WriteIniValue(QLatin1String(Section), QLatin1String(key), value, optionsFile) != 0;
}
} // namespace

bool remember(vqUserColl &users, const QString &name, const QString &optionsFile)
{
    const QByteArray token = users.issueAutoLoginToken(name);
    if (token.isEmpty())
        return false;
    const int pos = users.userExists(name);
    // The token goes in first, and a failed write skips the name; the name is stored in the
    // account's own spelling.
    return write(TokenKey, QString::fromLatin1(token), optionsFile)
        && write(LastUserKey, users.userName(pos), optionsFile);
}

void forget(vqUserColl &users, const QString &optionsFile)
{
    const QString name = read(LastUserKey, optionsFile);
    // The digest is withdrawn before the name is blanked, because the name is the only way to find
    // the account; failed writes are ignored.
    if (!name.isEmpty())
        users.clearAutoLoginToken(name);
    write(LastUserKey, QString(), optionsFile);
    write(TokenKey, QString(), optionsFile);
}

bool isOn(const QString &optionsFile)
{
    return !read(LastUserKey, optionsFile).isEmpty();
}

QString userToLogIn(const vqUserColl &users, const QString &optionsFile)
{
    const QString name = read(LastUserKey, optionsFile);
    if (name.isEmpty())
        return {};
    const QByteArray token = read(TokenKey, optionsFile).toLatin1();
    if (!users.autoLoginTokenMatches(name, token))
        return {};
    return users.userName(users.userExists(name));
}

} // namespace AutoLogin
