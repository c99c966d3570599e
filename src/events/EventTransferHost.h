#pragma once

// What an event transfer asks of the window it runs for. Every hook does nothing by default,
// so that korvoctl and the tests run the same transfer without a window.
class EventTransferHost
{
public:
    virtual ~EventTransferHost() = default;

    // Enables or disables the window's controls for the length of a transfer.
    virtual void fieldsEnabled(bool /*enable*/, bool /*hourglass*/) {}
    // The grids stored into the site's records and the workspace saved (before an upload and
    // after every transfer); false when a row could not be stored, which stops an upload.
    virtual bool saveEverything() { return true; }
    // After a download: the grids shown again from the records.
    virtual void loadEventsData() {}
    // The sites window's Disconnect, when the line was lost under a transfer. Returns false when
    // the host leaves it to the transfer, which then disconnects the site itself.
    virtual bool disconnectSite() { return false; }
};
