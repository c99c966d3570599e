#pragma once

#include "MemoryItem.h"

#include <QList>
#include <optional>
#include <vector>

// The items of one unit memory in transfer order: for each, its start address and byte count.
// The builders keep the names the rest of the program knows them by; eeprom() and seeprom()
// pick the variant from the unit's hardware identifier (0 Korvo, any other LM6).
class UnitMemoryMap
{
public:
    static UnitMemoryMap LoadKorvoEEPromAddr();
    static UnitMemoryMap LoadLM6EEPromAddr();
    // Label areas contribute one 128-byte block for the unit itself and one more for each
    // expansion chassis (0 to 3).
    static UnitMemoryMap LoadKorvoSEEPromAddr(int expansions);
    static UnitMemoryMap LoadLM6SEEPromAddr();
    static UnitMemoryMap LoadSEEPromAddrEvents(int hardwareId);

    static UnitMemoryMap eeprom(int hardwareId);
    static UnitMemoryMap seeprom(int hardwareId, int expansions);

    UnitMemory memory() const { return m_memory; }
    int absentAddress() const { return m_absent; }
    const std::vector<MemoryItem> &items() const & { return m_items; }
    // A map made on the spot would leave its items dangling.
    const std::vector<MemoryItem> &items() const && = delete;
    // The two parallel lists: entry i of both describes items()[i].
    QList<int> addresses() const;
    QList<int> sizes() const;
    // The items a transfer moves: not of size 0 and not at the absent address.
    std::vector<MemoryItem> transferItems() const;
    // The first item that starts at `address`.
    std::optional<MemoryItem> itemAt(int address) const;

    // Where a factory-default upload writes `item`: in the serial EEPROM, at the copy base of
    // the item's memory plus its address.
    static MemoryItem factoryCopy(const MemoryItem &item);

private:
    UnitMemoryMap(UnitMemory memory, int absent) : m_memory(memory), m_absent(absent) {}
    void add(ItemId id, int address, int length, bool upload = true, int index = 0);

    UnitMemory m_memory;
    int m_absent;
    std::vector<MemoryItem> m_items;
};
