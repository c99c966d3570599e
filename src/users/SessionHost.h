#pragma once

#include <QString>

// What logging in and out needs from the windows around it: the sites window disconnects and
// applies the user to its sites, the login window is shown, the configuration window closes,
// and the sites that were connected connect again for whoever logged in.
// The sites window implements it; a test records the calls.
class SessionHost
{
public:
    virtual ~SessionHost() = default;

    virtual void disconnectAllSites() = 0;
    // Connects again the sites that the last disconnectAllSites took off their lines.
    virtual void reconnectSites() = 0;
    // Every site's level, user label and relay restrictions follow the current user.
    virtual void applyUserToSites(int level, const QString &userName) = 0;
    // Shows the login window and returns once it has closed.
    virtual void runLoginWindow() = 0;
    virtual void closeConfigurationWindow() = 0;
};
