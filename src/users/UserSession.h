#pragma once

#include <QString>

class Program;
class SessionHost;
class vqUserColl;

// Who is logged in: the login window's outcome, Log In and Log Out, and saving the accounts
// whenever one of them changes.
class UserSession
{
public:
    UserSession(Program &program, vqUserColl &users);

    // The sites window registers itself once it exists; until then nothing is applied.
    void setHost(SessionHost *host) { m_host = host; }

    Program &program() const { return m_program; }
    vqUserColl &users() const { return m_users; }
    QString usersFile() const;
    QString optionsFile() const;
    // The current user's level; AccessLevels::NotLoggedIn when nobody is logged in.
    int currentLevel() const;

    // The login window accepted name and password: remembers the user for the next start
    // (with a fresh token) or forgets the remembered one, makes the account current and
    // applies it to the sites.
    void logInAs(const QString &name, bool doNotAskAgain);
    // The login window was cancelled.
    void cancelLogin();

    // "&Log In": disconnect every site, ask for a login, close the configuration window.
    void LogIn();
    // "Log &Out": nobody is logged in until the next login.
    void LogOut();
    void applyToSites();

    // Writes the users file; a failure is shown and false returned.
    bool saveUsers();

    // Keeps an action on the program's trust in the audit trail: as `user` (with that account's
    // level) when given, else as the current user.
    void audit(const QString &action, const QString &parameters, const QString &result,
               const QString &user = QString()) const;

private:
    Program &m_program;
    vqUserColl &m_users;
    SessionHost *m_host = nullptr;
};
