#pragma once

#include "ProgramShell.h"
#include "StartupWindows.h"
#include "UserSession.h"
#include "WizardSetup.h"
#include "vqUserColl.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Program.h"

#include <QStringList>
#include <memory>

// Start-up's windows answered by a script: the wizard makes a super administrator for port 1
// with the unit's factory code, the login window logs in whom it is told.
struct ScriptedShellWindows : StartupWindows
{
    ScriptedShellWindows(UserSession &session, QStringList &shown, QString logsIn)
        : m_session(session), m_shown(shown), m_logsIn(std::move(logsIn))
    {
    }

    WizardOutcome runWizard() override
    {
        m_shown << QStringLiteral("wizard");
        Program &p = m_session.program();
        WizardSetup::createSuperAdministrator(m_session.users(), QStringLiteral("admin"), QStringLiteral("secret-pw"),
                                              QStringLiteral("site-key-1"), p.clock().now(), p.dialogs());
        p.currentUser = QStringLiteral("admin");
        m_session.saveUsers();
        return {QStringLiteral("admin"), 1, QStringLiteral("40617395")};
    }
    void runLoginWindow() override
    {
        m_shown << QStringLiteral("login");
        m_session.program().currentUser = m_logsIn;
    }
    void runUserWindow() override { m_shown << QStringLiteral("users"); }

    UserSession &m_session;
    QStringList &m_shown;
    QString m_logsIn;
};

// The factory a shell under test is given: it records which start-up windows were shown.
inline ProgramShell::StartupWindowsFactory scriptedWindows(QStringList &shown, const QString &logsIn = {})
{
    return [&shown, logsIn](UserSession &session) -> std::unique_ptr<StartupWindows> {
        return std::make_unique<ScriptedShellWindows>(session, shown, logsIn);
    };
}
