#pragma once

#include "UnitKind.h"

// Which instrument parts a unit has: a unit that is not a Korvo (an LM6) carries six
// lower relays, no raise relays and five status inputs.
namespace InstrumentVisibility {
inline bool relayControlShown(int hardwareId, int channel)
{
    return UnitKind::isKorvo(hardwareId) || channel < 6;
}
inline bool raiseButtonShown(int hardwareId, int channel)
{
    return UnitKind::isKorvo(hardwareId) && relayControlShown(hardwareId, channel);
}
inline bool statusShown(int hardwareId, int channel)
{
    return UnitKind::isKorvo(hardwareId) || channel < 5;
}
} // namespace InstrumentVisibility
