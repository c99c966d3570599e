#pragma once

#include "UserFormCheck.h"

#include <QString>
#include <QStringList>
#include <functional>

class Program;
class UserSession;
class vqUserColl;
struct SiteRecord;

// The rules of the user window: what it offers to whom, and storing and removing accounts.
// The window shows and collects; every decision is made here.
class LocalUserAccounts
{
public:
    // site: the site of the current tab, whose relay restrictions a new Controller joins (none
    // before the sites window exists); saveWorkspace is called after such a change.
    LocalUserAccounts(UserSession &session, SiteRecord *site, std::function<void()> saveWorkspace);

    QString caption() const;
    // "Reader", "Controller", "Administrator", and "Super Administrator" for a super
    // administrator or while nobody is logged in.
    QStringList levelChoices() const;
    QString preselectedLevel() const;
    // While no super administrator exists the first account must become one.
    bool levelLocked() const;
    // "name (level)" for every account the current user may see.
    QStringList listEntries() const;

    bool removeEnabled(const QString &name) const;
    bool restrictionsEnabled(const QString &name) const;

    // "Add/Update": true when the account was stored and the users file saved. Refusals are
    // shown through the program's dialogs.
    bool addOrUpdate(const UserFormCheck::Form &form);
    // "Remove": asks first; true when the account was removed and the users file saved.
    bool remove(const QString &name);

    SiteRecord *site() const { return m_site; }
    vqUserColl &users() const;
    Program &program() const;

private:
    bool mayManageSuperAdministrators() const;
    QString privilegeRefusal(const QString &name, int level) const;

    UserSession &m_session;
    SiteRecord *m_site;
    std::function<void()> m_saveWorkspace;
};
