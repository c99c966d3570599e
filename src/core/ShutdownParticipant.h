#pragma once

// Something that must be stopped, and must have finished its current exchange, before the
// program saves and ends: each site is one.
class ShutdownParticipant
{
public:
    virtual ~ShutdownParticipant() = default;
    // Stops the participant's command timer (its next tick ends it).
    virtual void shutDownSite() = 0;
    // True when no exchange is in progress.
    virtual bool ReadyForShutDown() const = 0;
};
