#include "LatchChannels.h"

#include <algorithm>

namespace LatchChannels {

bool isLatchCapable(int hardwareId, int channel)
{
    if (hardwareId == LM6HardwareId)
        return true;
    if (hardwareId == KorvoHardwareId)
        return std::find(Korvo.begin(), Korvo.end(), channel) != Korvo.end();
    return false;
}

} // namespace LatchChannels
