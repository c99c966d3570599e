#pragma once

#include <sodium.h>

// The crypto library must be set up once before its first use; safe to call from anywhere.
inline bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}
