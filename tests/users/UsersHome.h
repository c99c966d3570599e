#pragma once

#include "Program.h"
#include "SessionHost.h"
#include "TempHome.h"
#include "UserSession.h"
#include "UsersFile.h"
#include "vqUserColl.h"

#include <QStringList>
#include <functional>

// Stands in for the sites window: records what logging in and out asked of it.
struct RecordingSessionHost : SessionHost
{
    void disconnectAllSites() override { calls << QStringLiteral("disconnect"); }
    void reconnectSites() override { calls << QStringLiteral("reconnect"); }
    void applyUserToSites(int level, const QString &userName) override
    {
        calls << QStringLiteral("apply %1 %2").arg(level).arg(userName);
    }
    void runLoginWindow() override
    {
        calls << QStringLiteral("login");
        if (onLoginWindow)
            onLoginWindow();
    }
    void closeConfigurationWindow() override { calls << QStringLiteral("close config"); }

    QStringList calls;
    std::function<void()> onLoginWindow; // what the person at the login window does
};

// A temporary program home with its accounts and the session over them.
struct UsersHome
{
    UsersHome() { session.setHost(&host); }

    // Adds an account straight to the collection.
    void add(const QString &name, const QString &password, int level)
    {
        users.UpdateUser({name, password, qint16(level), QStringLiteral("Initial Install"), home.clock.now()},
                         home.dialogs);
    }
    // The accounts as the users file now holds them.
    vqUserColl saved() const { return UsersFile::loadUserData(session.usersFile()).users; }
    Program &program() { return *home.program; }

    TempHome home;
    vqUserColl users;
    UserSession session{*home.program, users};
    RecordingSessionHost host;
};
