#include "TransferScope.h"

#include "MemoryVariant.h"

#include <algorithm>

namespace {
constexpr int kMaxExpansions = 3;
}

const MemoryVariant &TransferScope::variant() const
{
    return MemoryVariant::forHardwareId(hardwareId);
}

int TransferScope::lastChannelIndex() const
{
    if (variant().isLM6())
        return variant().channelsPerItem() - 1;
    return 8 * mapExpansions() + 7;
}

int TransferScope::mapExpansions() const
{
    // A unit reporting more chassis than exist must not push channel indexes past the images.
    return allChannels ? kMaxExpansions : std::clamp(expansions, 0, kMaxExpansions);
}

UnitMemoryMap TransferScope::eepromMap() const
{
    return UnitMemoryMap::eeprom(hardwareId);
}

UnitMemoryMap TransferScope::seepromMap() const
{
    return UnitMemoryMap::seeprom(hardwareId, mapExpansions());
}
