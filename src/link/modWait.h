#pragma once

#include "vqCommExport.h"

namespace modWait {

// Returns after `milliseconds` while the event loop keeps running, so timers and user actions
// of the whole program run inside any wait.
VQCOMM_EXPORT void Wait(double milliseconds);

} // namespace modWait
