#pragma once

#include "MemoryTransfer.h"

// What an event transfer asks of the window it runs for. Every hook does nothing by default,
// so that korvoctl and the tests run the same transfer without a window.
class EventTransferHost : public MemoryTransferHost
{
public:
    // The grids stored into the site's records and the workspace saved (before an upload and
    // after every transfer); false when a row could not be stored, which stops an upload.
    virtual bool saveEverything() { return true; }
    // After a download: the grids shown again from the records.
    virtual void loadEventsData() {}
};
