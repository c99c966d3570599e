#pragma once

#include "MemoryTransfer.h"

// What a configuration transfer asks of the window it runs for. Every hook does nothing by
// default, so that korvoctl, the tests and a script can run a transfer without a window; the
// configuration dialog overrides them.
class ConfigTransferHost : public MemoryTransferHost
{
public:
    // Before the transfer: the current top-level tab selected again, so its frames are set up.
    virtual void reselectTab() {}
    // Before an upload: the dialog's site and channel settings stored into the images.
    virtual void storeIntoImages() {}
    // After a transfer: the dialog's site settings and the selected channel shown from the images.
    virtual void reloadFromImages() {}
    // After a transfer: the images saved with the site file and shown on the site panel.
    virtual void saveEverything() {}
    // A transfer started by "Save && Close" ended: the dialog closes now.
    virtual void closeAfterTransfer() {}
};
