#pragma once

#include "UserAccount.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

class Dialogs;

// The program's local accounts in insertion order, looked up by name without regard to case,
// together with the installation's security key that is kept in the same file.
class vqUserColl
{
public:
    int CountUsers() const { return int(m_accounts.size()); }
    // 1-based; empty for an index out of range.
    QString userName(int index) const;
    // 1-based position of the account whose name equals name without regard to case; 0 if none.
    int userExists(const QString &name) const;
    bool nameInUse(const QString &name) const { return userExists(name) != 0; }

    // AccessLevels::NotLoggedIn for an unknown name.
    qint16 userAl(const QString &name) const;
    QString userCreator(const QString &name) const;
    // Invalid for an unknown name.
    QDateTime userDOB(const QString &name) const;
    // "User Name : …", "Created On: …", "Created By: …", "Access Level: …" joined with CR LF.
    QString userDetails(const QString &name) const;

    // The login check: the stored password is never handed out, only compared.
    bool passwordMatches(const QString &name, const QString &password) const;
    // After a login that gave the right password: a hash of weaker costs is made anew, to be
    // written with the next save of the users file.
    void rehashAfterLogin(const QString &name, const QString &password);

    bool superExists() const;
    bool isSuperRemovable() const;

    // The first character that may not appear in a user name, or "" when all are valid.
    static QString ValidUserName(const QString &name);

    // Stores the account, replacing one of the same name in its place or appending it. A bad
    // name character is refused with a message. An empty password keeps the stored one of an
    // existing account (a new account without a password is refused); a new password of 4
    // characters or fewer is stored with a hint to choose a stronger one. Changing the password
    // withdraws the account's automatic login.
    bool UpdateUser(const UserEntry &entry, Dialogs &dialogs);
    // Appends an account as read from the users file.
    void AddUserToCollection(const UserAccount &account);
    void removeUser(const QString &name);

    // Automatic login at start: issue a new token for the account (its digest is kept with the
    // account, the token goes to the caller), check one, or withdraw it.
    QByteArray issueAutoLoginToken(const QString &name);
    bool autoLoginTokenMatches(const QString &name, const QByteArray &token) const;
    void clearAutoLoginToken(const QString &name);

    // Hashes every password still held in the old clear form.
    void upgradeLegacyPasswords();
    bool hasLegacyPasswords() const;

    const std::vector<UserAccount> &accounts() const { return m_accounts; }

    QString securityKey;

private:
    const UserAccount *find(const QString &name) const;
    UserAccount *find(const QString &name);

    std::vector<UserAccount> m_accounts;
};
