/*
 * Keeps the local accounts in a vector in insertion order, with 1-based positions for callers and
 * 0 for "not found". Every lookup by name goes through userExists, which ignores case, and through
 * find, which turns the position into a pointer into the vector. Passwords are held as
 * StoredPassword and only compared, rehashed or upgraded, and automatic-login tokens are kept only
 * as digests on the account. UpdateUser is the only path that checks names and passwords;
 * AddUserToCollection only drops empty and duplicate names.
 */
#include "vqUserColl.h"

#include "AutoLoginToken.h"
#include "Dialogs.h"

#include <QLocale>
#include <algorithm>

namespace {

// A new password of this length or shorter is accepted with a hint to choose a stronger one.
constexpr int WeakPasswordLength = 4;

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Only ASCII letters, digits, hyphen and underscore are accepted; a space or an accented letter is
// refused.
bool validNameChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
}

} // namespace

QString vqUserColl::userName(int index) const
{
    // Example: with 3 accounts, indexes 1 to 3 give names, while 0 and 4 give an empty string.
    if (index < 1 || index > CountUsers())
        return {};
    return m_accounts[std::size_t(index - 1)].userName;
}

int vqUserColl::userExists(const QString &name) const
{
    // The first match in insertion order wins.
    for (std::size_t i = 0; i < m_accounts.size(); ++i) {
        if (sameName(m_accounts[i].userName, name))
            return int(i) + 1;
    }
    return 0;
}

const UserAccount *vqUserColl::find(const QString &name) const
{
    const int pos = userExists(name);
    // A pointer into m_accounts; it stays valid only until the vector is next changed.
    return pos == 0 ? nullptr : &m_accounts[std::size_t(pos - 1)];
}

UserAccount *vqUserColl::find(const QString &name)
{
    const int pos = userExists(name);
    return pos == 0 ? nullptr : &m_accounts[std::size_t(pos - 1)];
}

qint16 vqUserColl::userAl(const QString &name) const
{
    const UserAccount *account = find(name);
    return account ? account->AccessLevel : AccessLevels::NotLoggedIn;
}

QString vqUserColl::userCreator(const QString &name) const
{
    const UserAccount *account = find(name);
    return account ? account->CreatedBy : QString();
}

QDateTime vqUserColl::userDOB(const QString &name) const
{
    const UserAccount *account = find(name);
    return account ? account->DateCreated : QDateTime();
}

QString vqUserColl::userDetails(const QString &name) const
{
    const UserAccount *account = find(name);
    if (!account)
        return {};
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("User Name : ") + account->userName + crlf + QStringLiteral("Created On: ")
        + QLocale::system().toString(account->DateCreated, QLocale::ShortFormat) + crlf
        + QStringLiteral("Created By: ") + account->CreatedBy + crlf + QStringLiteral("Access Level: ")
        + AccessLevels::listName(account->AccessLevel);
}

bool vqUserColl::passwordMatches(const QString &name, const QString &password) const
{
    const UserAccount *account = find(name);
    return account && account->Password.matches(password);
}

void vqUserColl::rehashAfterLogin(const QString &name, const QString &password)
{
    UserAccount *account = find(name);
    // Only a hash made at weaker costs is redone; an unknown name does nothing.
    if (!account || !account->Password.needsRehash())
        return;
    const StoredPassword renewed = StoredPassword::fromClear(password);
    // If the new hash could not be made, the old one is kept, so the login that just passed still
    // works.
    if (renewed.isSet())
        account->Password = renewed;
}

bool vqUserColl::superExists() const
{
    return std::any_of(m_accounts.begin(), m_accounts.end(),
                       [](const UserAccount &a) { return a.AccessLevel == AccessLevels::SuperAdministrator; });
}

// True only with at least two super administrators, so removing one still leaves another.
bool vqUserColl::isSuperRemovable() const
{
    return std::count_if(m_accounts.begin(), m_accounts.end(),
                         [](const UserAccount &a) { return a.AccessLevel == AccessLevels::SuperAdministrator; })
        > 1;
}

QString vqUserColl::ValidUserName(const QString &name)
{
    // Example: "bob smith" gives " ", and an empty name gives "", which UpdateUser then refuses as
    // blank.
    for (QChar c : name) {
        if (!validNameChar(c))
            return QString(c);
    }
    return {};
}

bool vqUserColl::UpdateUser(const UserEntry &entry, Dialogs &dialogs)
{
    const QString bad = ValidUserName(entry.userName);
    if (!bad.isEmpty()) {
        dialogs.message(bad + QStringLiteral(" is not a valid User Name character."), QString(),
                        Dialogs::Icon::Information);
        return false;
    }
    UserAccount *existing = find(entry.userName);
    // An empty password is allowed only for an existing account, which keeps its stored one.
    if (entry.userName.isEmpty() || (entry.password.isEmpty() && !existing)) {
        dialogs.message(QStringLiteral("Username and password cannot be blank."), QString(),
                        Dialogs::Icon::Information);
        return false;
    }

    // A fresh record is built from the entry, so the stored name takes the entry's spelling of
    // case.
    UserAccount account;
    account.userName = entry.userName;
    account.AccessLevel = entry.AccessLevel;
    account.CreatedBy = entry.CreatedBy;
    account.DateCreated = entry.DateCreated;
    if (entry.password.isEmpty()) {
        // Reached only with an existing account, because of the check above; both the hash and the
        // automatic-login digest are carried over.
        account.Password = existing->Password;
        account.autoLoginDigest = existing->autoLoginDigest;
    } else {
        // A new password does not carry over the automatic-login digest, which withdraws any
        // issued token; a hash that cannot be made refuses the whole update.
        account.Password = StoredPassword::fromClear(entry.password);
        if (!account.Password.isSet())
            return false;
        if (entry.password.size() <= WeakPasswordLength) {
            dialogs.message(QStringLiteral("Consider using a stronger password of at least 5 characters long."),
                            QStringLiteral("Password saved."), Dialogs::Icon::Information);
        }
    }
    // Replaced in place, so the account keeps its position in the list.
    if (existing)
        *existing = account;
    else
        m_accounts.push_back(account);
    return true;
}

void vqUserColl::AddUserToCollection(const UserAccount &account)
{
    // Entries from the users file with an empty or repeated name are dropped silently; the first
    // one read is kept.
    if (!account.userName.isEmpty() && !nameInUse(account.userName))
        m_accounts.push_back(account);
}

void vqUserColl::removeUser(const QString &name)
{
    const int pos = userExists(name);
    // Erasing shifts later accounts down one position, so 1-based positions read before this call
    // are stale afterwards.
    if (pos != 0)
        m_accounts.erase(m_accounts.begin() + (pos - 1));
}

QByteArray vqUserColl::issueAutoLoginToken(const QString &name)
{
    UserAccount *account = find(name);
    if (!account)
        return {};
    // No digest is stored when token generation gives nothing, so any earlier token stays valid.
    const QByteArray token = AutoLoginToken::generate();
    if (token.isEmpty())
        return {};
    account->autoLoginDigest = AutoLoginToken::digest(token);
    return token;
}

bool vqUserColl::autoLoginTokenMatches(const QString &name, const QByteArray &token) const
{
    const UserAccount *account = find(name);
    return account && AutoLoginToken::matches(account->autoLoginDigest, token);
}

void vqUserColl::clearAutoLoginToken(const QString &name)
{
    // Clears the digest, so no token matches this account until a new one is issued.
    if (UserAccount *account = find(name))
        account->autoLoginDigest.clear();
}

void vqUserColl::upgradeLegacyPasswords()
{
    // Each StoredPassword decides for itself whether it needs upgrading.
    for (UserAccount &account : m_accounts)
        account.Password.upgrade();
}

bool vqUserColl::hasLegacyPasswords() const
{
    return std::any_of(m_accounts.begin(), m_accounts.end(),
                       [](const UserAccount &a) { return a.Password.isLegacy(); });
}
