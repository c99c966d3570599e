/*
 * Supplies two shared variant objects, each built once on first use, and the constants that depend
 * on whether the unit is LM6.
 */
#include "MemoryVariant.h"

#include "UnitKind.h"

const MemoryVariant &MemoryVariant::korvo()
{
    static const MemoryVariant variant(false);
    return variant;
}

const MemoryVariant &MemoryVariant::lm6()
{
    static const MemoryVariant variant(true);
    return variant;
}

const MemoryVariant &MemoryVariant::forHardwareId(int hardwareId)
{
    // Only identifiers UnitKind::isKorvo accepts get Korvo; all others get LM6.
    return UnitKind::isKorvo(hardwareId) ? korvo() : lm6();
}

int MemoryVariant::absentAddress(UnitMemory memory) const
{
    // For the EEPROM the marker is its size, the first address past its end.
    if (memory == UnitMemory::EEProm)
        return EEPromSize;
    return m_lm6 ? 8192 : 1024;
}

int MemoryVariant::labelLength(ItemId labels) const
{
    switch (labels) {
    case ItemId::MeterLabels:
    case ItemId::StatusLabels:
    case ItemId::RelayControlLabels:
    case ItemId::SiteLabel:
        return 16;
    case ItemId::MeterUnitLabels:
        return m_lm6 ? 10 : 16;
    case ItemId::StatusONLabels:
    case ItemId::StatusOFFLabels:
    case ItemId::LowerRelayLabels:
        return m_lm6 ? 12 : 16;
    case ItemId::RaiseRelayLabels:
    case ItemId::LatchedRelayRaiseONLabels:
    case ItemId::LatchedRelayRaiseOFFLabels:
    case ItemId::LatchedRelayLowerONLabels:
    case ItemId::LatchedRelayLowerOFFLabels:
        // On LM6 this 0 makes the label codecs skip these items: nothing is read, and the written
        // bytes are all 0xFF.
        return m_lm6 ? 0 : 16;
    default:
        return 0;
    }
}
