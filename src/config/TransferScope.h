#pragma once

#include "UnitMemoryMap.h"

class MemoryVariant;

// What a configuration transfer covers: the unit's hardware, its expansion chassis and whether
// the user asked for all 32 channels whatever the unit reports.
struct TransferScope
{
    int hardwareId = 0;
    int expansions = 0;       // chassis the unit reports
    bool allChannels = false; // the 32-channel download and upload

    const MemoryVariant &variant() const;
    // The highest channel index whose per-channel values a download stores and repairs.
    int lastChannelIndex() const;
    // The chassis whose label blocks the serial-EEPROM list includes.
    int mapExpansions() const;
    UnitMemoryMap eepromMap() const;
    UnitMemoryMap seepromMap() const;
};
