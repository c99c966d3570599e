/*
 * Decides latching per channel by hardware kind: LM6 always, Korvo only at the listed channels,
 * anything else never.
 */
#include "LatchChannels.h"

#include "UnitKind.h"

#include <algorithm>

namespace LatchChannels {

bool isLatchCapable(int hardwareId, int channel)
{
    if (UnitKind::isLM6(hardwareId))
        return true;
    if (UnitKind::isKorvo(hardwareId))
        return std::find(Korvo.begin(), Korvo.end(), channel) != Korvo.end();
    return false;
}

} // namespace LatchChannels
