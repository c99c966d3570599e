#pragma once

#include "Site.h"
#include "modWait.h"

// Runs the event loop until the site's queue is empty and no exchange is in progress: what a
// command queued has then run.
inline void drainSiteQueue(Site &site)
{
    while (site.queue().count() > 0 || site.IsBusy() || site.commandTimerActive())
        modWait::Wait(20);
}
