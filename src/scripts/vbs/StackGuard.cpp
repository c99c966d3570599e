#include "StackGuard.h"

#include <cstdint>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace korvo::vbs {

namespace {

// The lowest usable address of this thread's stack (stacks grow down), or 0 when unknown.
std::uintptr_t stackLimit()
{
    thread_local std::uintptr_t limit = [] {
        std::uintptr_t low = 0;
#if defined(__linux__)
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void *addr = nullptr;
            std::size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0)
                low = reinterpret_cast<std::uintptr_t>(addr);
            pthread_attr_destroy(&attr);
        }
#endif
        if (!low) {
            // Unknown: allow half a megabyte below the first caller.
            char here;
            low = reinterpret_cast<std::uintptr_t>(&here) - 512 * 1024;
        }
        return low;
    }();
    return limit;
}

} // namespace

bool stackNearlyFull(std::size_t margin)
{
    char here;
    const auto sp = reinterpret_cast<std::uintptr_t>(&here);
    return sp < stackLimit() + margin;
}

} // namespace korvo::vbs
