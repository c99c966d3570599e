#pragma once

// Which instrument parts a unit has: a unit with a non-zero hardware identity (LM6) carries six
// lower relays, no raise relays and five status inputs.
namespace InstrumentVisibility {
inline bool relayControlShown(int hardwareId, int channel)
{
    return hardwareId == 0 || channel < 6;
}
inline bool raiseButtonShown(int hardwareId, int channel)
{
    return hardwareId == 0 && relayControlShown(hardwareId, channel);
}
inline bool statusShown(int hardwareId, int channel)
{
    return hardwareId == 0 || channel < 5;
}
} // namespace InstrumentVisibility
