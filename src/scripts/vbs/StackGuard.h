#pragma once

#include <cstddef>

namespace korvo::vbs {

// True when the calling thread has less than margin bytes of stack left, so that deep recursion
// in a script becomes an error instead of overrunning the stack.
bool stackNearlyFull(std::size_t margin);

} // namespace korvo::vbs
