#pragma once

#include "SiteCommand.h"

#include <QMap>

// What the logged-in user may see and use in the sites window's menus and on the toolbar, and
// which commands the sites window runs for whom. Nobody logged in gets nothing.
class SitesWindowRights
{
public:
    // Menu entries and toolbar buttons by their commands: true shown / enabled. A separator is
    // keyed by the entry right below it.
    struct State
    {
        QMap<SiteCommand, bool> entryShown;
        QMap<SiteCommand, bool> separatorShown;
        QMap<SiteCommand, bool> buttonEnabled;
    };

    // directLink is false for a site reached through the unit's web server, which offers no
    // voice, event, phone list or X10 functions.
    static State forUser(int level, bool directLink);

    // Whether a menu command (or the toolbar button that runs it) does anything for this level.
    static bool mayRun(SiteCommand command, int level);
};
