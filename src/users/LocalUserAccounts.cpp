/*
 * Holds the user window's decisions on top of a UserSession: which levels, accounts and buttons
 * each user may see, and how accounts are stored or removed. Each change is checked by
 * UserFormCheck and then by the access-level rules. It is then written into the user collection,
 * saved to the users file and recorded through the session's audit. A Controller account also gets
 * a relay restriction pair on the current site, when there is one.
 */
#include "LocalUserAccounts.h"

#include "AccessLevels.h"
#include "Clock.h"
#include "Program.h"
#include "SiteRecord.h"
#include "UserRestrictions.h"
#include "UserSession.h"
#include "WizardSetup.h"
#include "vqUserColl.h"

LocalUserAccounts::LocalUserAccounts(UserSession &session, SiteRecord *site, std::function<void()> saveWorkspace)
    : m_session(session), m_site(site), m_saveWorkspace(std::move(saveWorkspace))
{
}

vqUserColl &LocalUserAccounts::users() const
{
    return m_session.users();
}

Program &LocalUserAccounts::program() const
{
    return m_session.program();
}

QString LocalUserAccounts::caption() const
{
    return m_session.users().superExists() ? QStringLiteral("Local User Accounts:")
                                           : QStringLiteral("Enter Super Admin Name and Password");
}

bool LocalUserAccounts::mayManageSuperAdministrators() const
{
    // Levels above Administrator may add, see and change super administrator accounts.
    return m_session.currentLevel() > AccessLevels::Administrator;
}

QStringList LocalUserAccounts::levelChoices() const
{
    QStringList levels;
    const int top = mayManageSuperAdministrators() ? AccessLevels::SuperAdministrator : AccessLevels::Administrator;
    // Levels are listed from Reader upward, stopping at Administrator unless the current user may
    // manage super administrators.
    for (int level = AccessLevels::Reader; level <= top; ++level)
        levels << AccessLevels::listName(level);
    return levels;
}

QString LocalUserAccounts::preselectedLevel() const
{
    return AccessLevels::listName(m_session.users().superExists() ? AccessLevels::Administrator
                                                                  : AccessLevels::SuperAdministrator);
}

bool LocalUserAccounts::levelLocked() const
{
    return !m_session.users().superExists();
}

QStringList LocalUserAccounts::listEntries() const
{
    QStringList entries;
    for (const UserAccount &account : m_session.users().accounts()) {
        // Super administrator accounts are hidden from users who may not manage them.
        if (account.AccessLevel != AccessLevels::SuperAdministrator || mayManageSuperAdministrators())
            entries << AccessLevels::listEntry(account.userName, account.AccessLevel);
    }
    return entries;
}

bool LocalUserAccounts::removeEnabled(const QString &name) const
{
    const vqUserColl &users = m_session.users();
    if (!users.nameInUse(name))
        return false;
    // Any other account may be removed; a super administrator only by a manager, and only while
    // isSuperRemovable allows it.
    if (users.userAl(name) != AccessLevels::SuperAdministrator)
        return true;
    return mayManageSuperAdministrators() && users.isSuperRemovable();
}

bool LocalUserAccounts::restrictionsEnabled(const QString &name) const
{
    // Needs a site to hold the pair and a Controller as the target; NotLoggedIn is refused
    // explicitly besides the level comparison.
    return m_site && m_session.users().userAl(name) == AccessLevels::Controller
        && m_session.currentLevel() >= AccessLevels::Administrator
        && m_session.currentLevel() != AccessLevels::NotLoggedIn;
}

// Checks that the window's own choices already enforce, repeated here because typing the name
// of an account the list does not show would otherwise replace it.
QString LocalUserAccounts::privilegeRefusal(const QString &name, int level) const
{
    const vqUserColl &users = m_session.users();
    // Catches a level outside the offered choices, such as Super Administrator chosen by an
    // administrator.
    if (!levelChoices().contains(AccessLevels::listName(level)))
        return QStringLiteral("Your access level does not allow this.");
    // The first account must be a super administrator.
    if (!users.superExists() && level != AccessLevels::SuperAdministrator)
        return QStringLiteral("At least one Super Administrator account must be created.");
    if (users.userAl(name) == AccessLevels::SuperAdministrator) {
        if (!mayManageSuperAdministrators())
            return QStringLiteral("Only a Super Administrator can change a Super Administrator account.");
        // Demoting a super administrator is refused when isSuperRemovable says that account may
        // not go.
        if (level != AccessLevels::SuperAdministrator && !users.isSuperRemovable())
            return QStringLiteral("At least one Super Administrator account must remain.");
    }
    return {};
}

bool LocalUserAccounts::addOrUpdate(const UserFormCheck::Form &form)
{
    Program &program = m_session.program();
    vqUserColl &users = m_session.users();
    // Form checks come first, and their refusals carry their own icon.
    const UserFormCheck::Refusal refusal = UserFormCheck::check(users, form);
    if (!refusal.text.isEmpty()) {
        program.dialogs().message(refusal.text, QString(), refusal.icon);
        return false;
    }
    UserEntry entry;
    // The name is trimmed, but the password is kept exactly as typed.
    entry.userName = form.userName.trimmed();
    entry.password = form.password;
    entry.AccessLevel = qint16(AccessLevels::fromListName(form.levelName));
    entry.DateCreated = program.clock().now();
    const QString refused = privilegeRefusal(entry.userName, entry.AccessLevel);
    if (!refused.isEmpty()) {
        program.dialogs().message(refused, QString(), Dialogs::Icon::Critical);
        return false;
    }

    // Both flags are taken before UpdateUser, which would make superExists and nameInUse true.
    const bool firstSuper = !users.superExists();
    const bool existed = users.nameInUse(entry.userName);
    entry.CreatedBy = firstSuper ? QLatin1String(WizardSetup::InitialInstall) : program.currentUser;
    // On failure nothing is saved or audited.
    if (!users.UpdateUser(entry, program.dialogs()))
        return false;
    // Who changed which account to what level; the password never.
    const QString account = QStringLiteral("account %1, level %2")
                                .arg(entry.userName, AccessLevels::listName(entry.AccessLevel));
    const QString action = existed ? QStringLiteral("User account change") : QStringLiteral("User account add");
    // Only the first super administrator sets the security key and becomes the current user, in
    // its stored spelling.
    if (firstSuper) {
        users.securityKey = form.securityKey;
        program.currentUser = users.userName(users.userExists(entry.userName));
    }
    // The workspace is saved only when the restriction list actually grew.
    if (entry.AccessLevel == AccessLevels::Controller && m_site) {
        const int before = int(m_site->UserRestrictions.size());
        if (UserRestrictions::UserRestIndex(entry.userName, *m_site) < 0)
            m_site->UserRestrictions.append(SiteRecord::UserRestriction{entry.userName});
        if (m_site->UserRestrictions.size() != before && m_saveWorkspace)
            m_saveWorkspace();
    }
    const bool saved = m_session.saveUsers();
    // The audit records the outcome even when saving failed.
    m_session.audit(action, account, saved ? QStringLiteral("saved") : QStringLiteral("not saved"));
    return saved;
}

bool LocalUserAccounts::remove(const QString &name)
{
    // Checked again here, so a call that bypasses a disabled button still cannot remove a
    // protected account.
    if (!removeEnabled(name))
        return false;
    Program &program = m_session.program();
    if (!program.dialogs().question(QStringLiteral("Remove ") + name + QLatin1Char('?'), QString()))
        return false;
    m_session.users().removeUser(name);
    const bool saved = m_session.saveUsers();
    m_session.audit(QStringLiteral("User account remove"), QStringLiteral("account ") + name,
                    saved ? QStringLiteral("saved") : QStringLiteral("not saved"));
    return saved;
}
