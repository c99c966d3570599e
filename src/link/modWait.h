#pragma once

#include "vqCommExport.h"

namespace modWait {

// Returns after `milliseconds` while the event loop keeps running, so timers and user actions
// of the whole program run inside any wait.
VQCOMM_EXPORT void Wait(double milliseconds);

// How many waits that run the event loop are on the stack right now. An object retired while
// this is above zero may have a method waiting further up the stack, so it is freed only once
// the count is back at zero.
VQCOMM_EXPORT int depth();

// Counts one wait for as long as it lives: every nested event loop of the program holds one.
class VQCOMM_EXPORT NestedWait
{
public:
    NestedWait();
    ~NestedWait();
    NestedWait(const NestedWait &) = delete;
    NestedWait &operator=(const NestedWait &) = delete;
};

} // namespace modWait
