#pragma once

// What a configuration transfer asks of the window it runs for. Every hook does nothing by
// default, so that korvoctl, the tests and a script can run a transfer without a window; the
// configuration dialog overrides them.
class ConfigTransferHost
{
public:
    virtual ~ConfigTransferHost() = default;

    // Before the transfer: the current top-level tab selected again, so its frames are set up.
    virtual void reselectTab() {}
    // Enables or disables the dialog's controls; controls disabled before a transfer stay so.
    virtual void fieldsEnabled(bool /*enable*/, bool /*hourglass*/) {}
    // Before an upload: the dialog's site and channel settings stored into the images.
    virtual void storeIntoImages() {}
    // After a transfer: the dialog's site settings and the selected channel shown from the images.
    virtual void reloadFromImages() {}
    // After a transfer: the images saved with the site file and shown on the site panel.
    virtual void saveEverything() {}
    // The site window's Disconnect, when the line was lost under a transfer. Returns false when
    // the host leaves it to the transfer, which then disconnects the site itself.
    virtual bool disconnectSite() { return false; }
    // A transfer started by "Save && Close" ended: the dialog closes now.
    virtual void closeAfterTransfer() {}
};
