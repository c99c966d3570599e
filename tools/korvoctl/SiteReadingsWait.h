#pragma once

#include "Site.h"
#include "modWait.h"

#include <QTimer>

// Lets the site's own polling run until a poll brings readings of `group` (-1: of any group);
// false when none came within the deadline. The web server's page holds the group an earlier
// request asked for, and the first pages after connecting hold labels, so readings come in turn.
inline bool awaitWebReadings(Site &site, int group, int deadlineMs = 30000)
{
    bool arrived = false;
    modWait::Loop loop;
    QObject context;
    QObject::connect(&site, &Site::channelsUpdated, &context, [&](int updated) {
        if ((group < 0 || updated == group) && site.lastPollHeldReadings()) {
            arrived = true;
            loop.quit();
        }
    });
    QTimer::singleShot(deadlineMs, &context, [&loop] { loop.quit(); });
    loop.exec();
    return arrived;
}
