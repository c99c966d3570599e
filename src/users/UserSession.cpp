/*
 * Holds the logged-in user in Program::currentUser and keeps the sites, the users file and the
 * audit trail in step with it. logInAs and LogOut change the user and then push the new level to
 * the SessionHost, which may be absent, in which case nothing is pushed. saveUsers writes the
 * whole collection, and audit stamps each entry with a user's name and level.
 */
#include "UserSession.h"

#include "AccessLevels.h"
#include "AutoLogin.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Program.h"
#include "SessionHost.h"
#include "UsersFile.h"
#include "vqUserColl.h"

UserSession::UserSession(Program &program, vqUserColl &users) : m_program(program), m_users(users) {}

QString UserSession::usersFile() const
{
    return UsersFile::defaultPath(m_program.dataDirectory());
}

QString UserSession::optionsFile() const
{
    return m_program.optionsFile();
}

int UserSession::currentLevel() const
{
    return m_program.currentUser.isEmpty() ? AccessLevels::NotLoggedIn : m_users.userAl(m_program.currentUser);
}

void UserSession::logInAs(const QString &name, bool doNotAskAgain)
{
    // A failed remember is treated like an unticked box, so a stale token never stays behind.
    // Saving follows, because either branch may change an account's auto-login digest.
    if (!doNotAskAgain || !AutoLogin::remember(m_users, name, optionsFile()))
        AutoLogin::forget(m_users, optionsFile());
    saveUsers();
    const int position = m_users.userExists(name);
    // A non-zero position gives the name as the collection spells it, rather than as typed.
    m_program.currentUser = position ? m_users.userName(position) : name;
    audit(QStringLiteral("Login"),
          doNotAskAgain ? QStringLiteral("login window, remembered for the next start")
                        : QStringLiteral("login window"),
          QStringLiteral("accepted"));
    applyToSites();
}

void UserSession::cancelLogin()
{
    m_program.currentUser.clear();
}

void UserSession::LogIn()
{
    if (!m_host)
        return;
    // Sites are disconnected before the window and reconnected only when someone ended up logged
    // in.
    m_host->disconnectAllSites();
    m_host->runLoginWindow();
    m_host->closeConfigurationWindow();
    if (!m_program.currentUser.isEmpty())
        m_host->reconnectSites();
}

void UserSession::LogOut()
{
    // Logged before clearing, so the entry still names the user who leaves.
    if (!m_program.currentUser.isEmpty())
        audit(QStringLiteral("Logout"), QString(), QStringLiteral("logged out"));
    m_program.currentUser.clear();
    applyToSites();
    LogIn();
}

void UserSession::applyToSites()
{
    if (m_host)
        m_host->applyUserToSites(currentLevel(), m_program.currentUser);
}

bool UserSession::saveUsers()
{
    // The clock's time stamps the file's header and names any copy kept aside.
    const QString problem = UsersFile::saveUserData(m_users, usersFile(), m_program.clock().now());
    if (problem.isEmpty())
        return true;
    m_program.dialogs().message(problem, QString(), Dialogs::Icon::Critical);
    return false;
}

void UserSession::audit(const QString &action, const QString &parameters, const QString &result,
                        const QString &user) const
{
    AuditEntry entry;
    entry.user = user.isEmpty() ? m_program.currentUser : user;
    // A name that is not in the collection, an empty one included, is logged as NotLoggedIn.
    entry.level = m_users.userExists(entry.user) ? m_users.userAl(entry.user) : AccessLevels::NotLoggedIn;
    entry.action = action;
    entry.parameters = parameters;
    entry.result = result;
    m_program.audit(entry);
}
