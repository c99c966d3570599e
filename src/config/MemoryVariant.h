#pragma once

#include "MemoryItem.h"

#include <QtGlobal>

// The constants that differ between the two hardware variants. The unit's hardware identifier
// picks the variant: 0 is Korvo, every other identifier is handled as LM6 (which reports 8).
class MemoryVariant
{
public:
    // Where the unit keeps its factory-default copies, in the serial EEPROM: an EEPROM item at
    // this base plus its EEPROM address, a serial-EEPROM item at the other base plus its address.
    static constexpr int FactoryEEPromCopyBase = 22176;
    static constexpr int FactorySEEPromCopyBase = 23200;
    static constexpr int EEPromSize = 1024;

    static const MemoryVariant &korvo();
    static const MemoryVariant &lm6();
    static const MemoryVariant &forHardwareId(int hardwareId);

    bool isLM6() const { return m_lm6; }
    // Channels one per-channel item holds.
    int channelsPerItem() const { return m_lm6 ? 8 : 32; }
    // The low bits of a relay-select byte that give the relay channel.
    quint8 relayMask() const { return m_lm6 ? 15 : 31; }
    // The address that marks an item this variant lacks.
    int absentAddress(UnitMemory memory) const;
    // Field length of the labels of a label item; 0 when the variant has no such labels.
    int labelLength(ItemId labels) const;
    // The byte that puts the unit into firmware-update mode, and the baud-rate byte (EEPROM).
    int firmwareUpdateModeAddress() const { return m_lm6 ? 0 : 93; }
    int baudRateAddress() const { return m_lm6 ? 30 : 106; }

private:
    explicit MemoryVariant(bool lm6) : m_lm6(lm6) {}

    bool m_lm6;
};
