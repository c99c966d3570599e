/*
 * Lays out where each configuration item lives in the unit's two memories, from fixed tables for
 * the Korvo and LM6 variants. Each factory starts an empty map for one memory with that variant's
 * absent address and turns every table row into a MemoryItem in table order. Rows that span blocks
 * become one item per block, with the block number as the item's index. transferItems, itemAt,
 * addresses and sizes then read that list. factoryCopy relocates an item to the serial-EEPROM area
 * that holds the factory copy.
 */
#include "UnitMemoryMap.h"

#include "MemoryVariant.h"

#include <algorithm>
#include <array>

namespace {

struct Entry
{
    ItemId id;
    // Byte offset within the memory the map describes.
    int address;
    int length;
    // Carried into the MemoryItem as it is; nothing in this map filters on it.
    bool upload;
};

// An address one past the EEPROM size, used by rows the variant lacks, such as the LM6
// firmware-version bytes.
constexpr int kAbsent = MemoryVariant::EEPromSize;
constexpr int kBlock = 128;
// Five 128-byte blocks of four 32-byte numbers each, 20 numbers in all.
constexpr int kPhoneBlocks = 5;

using enum ItemId;

constexpr std::array<Entry, 48> kKorvoEEProm = {{
    {StatusPolarity, 0, 4, true},         {StatusAlarmType, 4, 4, true},
    {OperationMode, 8, 1, true},          {RingNumRemoteMode, 10, 1, true},
    {RingNumLocalMode, 11, 1, true},      {BadPWsNum, 12, 1, true},
    {RemoteModeExitCode, 13, 4, true},    {ExpansionCount, 17, 1, false},
    {PTTData, 18, 1, true},               {SilMapData, 19, 1, true},
    {SilThrLevel, 20, 4, true},           {ChannelAlarm, 24, 32, true},
    {DTMFInactivityTMR, 56, 2, true},     {PowerUPTMR, 58, 2, true},
    {ReferenceDelayTMR, 60, 2, true},     {AlarmFixedVerifTMR, 62, 2, true},
    {AlarmFixedDelayTMR, 64, 2, true},    {AlarmValidationTMR, 66, 2, true},
    {DTMFOnLinePWRepeatTMR, 68, 2, true}, {StartDialingTMR, 78, 2, true},
    {DialOutTMR, 72, 2, true},            {RedialTMR, 74, 2, true},
    {AudioEnabledTMR, 76, 2, true},       {DTMFCutTMR, 80, 2, true},
    {SetupTimeOut, 82, 2, true},          {TiedRelayEnabled, 84, 4, true},
    {LatchedRelayEnabled, 88, 2, true},   {TemperatureMapData, 90, 1, true},
    {TemperatureScalar, 1012, 4, true},   {X10, 91, 2, true},
    {StatClockSync, 94, 1, true},         {FirmWareVersionMajor, 95, 1, false},
    {FirmWareVersionMinor, 96, 1, false}, {WebServer, 97, 5, true},
    {DTMFInvertedRelays, 105, 1, true},   {RelayRestrict, 108, 8, true},
    {CurrentDetectDelay, 116, 1, true},   {MeterScalar, 117, 128, true},
    {MeterUnitIndex, 277, 32, true},      {MeterMultChannel, 309, 32, true},
    {MeterMode, 341, 32, true},           {LowAlarmNC, 373, 128, true},
    {HighAlarmNC, 501, 128, true},        {LowAlarmC, 629, 128, true},
    {HighAlarmC, 757, 128, true},         {StatusAlarmLvl, 885, 4, true},
    // Access codes travel one record at a time through their own dialog, never with an upload.
    {DTMFPW, 889, 55, false},             {SERIALPW, 944, 68, false},
}};

// LM6 keeps some serial-EEPROM fields in its EEPROM; they are read, never written back.
constexpr std::array<Entry, 35> kLM6EEProm = {{
    {StatusPolarity, 1, 1, true},           {StatusAlarmType, 2, 1, true},
    {OperationMode, 3, 1, true},            {ChannelAlarm, 4, 8, true},
    {PowerUPTMR, 12, 2, true},              {ReferenceDelayTMR, 14, 2, true},
    {AlarmFixedVerifTMR, 16, 2, true},      {AlarmFixedDelayTMR, 18, 2, true},
    {AlarmValidationTMR, 20, 2, true},      {LatchedRelayEnabled, 22, 1, true},
    {StatClockSync, 23, 1, true},           {FirmWareVersionMajor, kAbsent, 1, false},
    {FirmWareVersionMinor, kAbsent, 1, false}, {WebServer, 24, 5, true},
    {RelayRestrict, 32, 1, true},           {MeterScalar, 33, 32, true},
    {TemperatureMapData, 73, 1, true},      {TemperatureScalar, 74, 4, true},
    {StatusColors, 309, 4, false},          {MeterMultChannel, 78, 8, true},
    {MeterMode, 86, 8, true},               {LowAlarmNC, 94, 32, true},
    {HighAlarmNC, 126, 32, true},           {LowAlarmC, 158, 32, true},
    {HighAlarmC, 190, 32, true},            {StatusAlarmLvl, 222, 1, true},
    {SERIALPW, 223, 68, false},             {MeterMinScale, 314, 32, false},
    {MeterMaxScale, 346, 32, false},        {LowRelayNC, 378, 8, false},
    {HighRelayNC, 386, 8, false},           {StatusRelayNC, 394, 8, false},
    {LowClosureTimeNC, 402, 8, false},      {HighClosureTimeNC, 410, 8, false},
    {StatusClosureTimeNC, 418, 8, false},
}};

// Korvo serial EEPROM. Rows of kind Area are label areas (one block per chassis present),
// Phones the five blocks of dial-out numbers.
enum class Span { Single, Phones, Area };

struct SEEEntry
{
    ItemId id;
    int address;
    int length;
    Span span;
};

// Phone blocks run from 1034 in steps of 128 up to 1674, where ChanDialOutList starts; that list
// holds 32 channels of 5 bytes each.
constexpr std::array<SEEEntry, 24> kKorvoSEEProm = {{
    {LowRelayNC, 842, 32, Span::Single},
    {HighRelayNC, 874, 32, Span::Single},
    {StatusRelayNC, 906, 32, Span::Single},
    {LowClosureTimeNC, 938, 32, Span::Single},
    {HighClosureTimeNC, 970, 32, Span::Single},
    {StatusClosureTimeNC, 1002, 32, Span::Single},
    {DialOutPHNums, 1034, kBlock, Span::Phones},
    {ChanDialOutList, 1674, 160, Span::Single},
    {MeterMinScale, 261, 128, Span::Single},
    {MeterMaxScale, 389, 128, Span::Single},
    {MeterLabels, 4906, kBlock, Span::Area},
    {StatusLabels, 5418, kBlock, Span::Area},
    {StatusONLabels, 8538, kBlock, Span::Area},
    {StatusOFFLabels, 9050, kBlock, Span::Area},
    {MeterUnitLabels, 5930, kBlock, Span::Area},
    {RaiseRelayLabels, 6442, kBlock, Span::Area},
    {LowerRelayLabels, 6954, kBlock, Span::Area},
    {RelayControlLabels, 7466, kBlock, Span::Area},
    {SiteLabel, 7978, 16, Span::Single},
    {StatusColors, 7994, 32, Span::Single},
    {LatchedRelayRaiseONLabels, 8026, 128, Span::Single},
    {LatchedRelayRaiseOFFLabels, 8154, 128, Span::Single},
    {LatchedRelayLowerONLabels, 8282, 128, Span::Single},
    {LatchedRelayLowerOFFLabels, 8410, 128, Span::Single},
}};

constexpr std::array<Entry, 8> kLM6SEEProm = {{
    {SiteLabel, 2576, 16, true},          {MeterLabels, 2592, 128, true},
    {MeterUnitLabels, 2720, 80, true},    {StatusLabels, 2800, 80, true},
    {StatusONLabels, 2880, 60, true},     {StatusOFFLabels, 2940, 60, true},
    {RelayControlLabels, 3000, 96, true}, {LowerRelayLabels, 3096, 72, true},
}};

// The event area: item, Korvo address, LM6 address, block size, block count.
struct EventEntry
{
    // The same item sits at different addresses on the two variants, while its block size and
    // count are shared.
    ItemId id;
    int korvoAddress;
    int lm6Address;
    int length;
    int blocks;
};

// Blocks are contiguous. On Korvo, start times span 2586 to 3097, actions 3098 plus 8 × 224 ends
// at 4890, and enable bits start there. On LM6, 256 plus 4 × 128 reaches 768 and 768 plus 8 × 224
// reaches 2560.
constexpr std::array<EventEntry, 5> kEvents = {{
    {EventDurations, 2330, 0, 128, 1},
    {EventPeriods, 2458, 128, 128, 1},
    {EventStartTimes, 2586, 256, 128, 4},
    {EventActions, 3098, 768, 224, 8},
    {EventEnableBits, 4890, 2560, 16, 1},
}};

} // namespace

void UnitMemoryMap::add(ItemId id, int address, int length, bool upload, int index)
{
    // Items keep the map's memory kind and the order of the calls, which is the order addresses
    // and sizes report.
    m_items.push_back(MemoryItem{m_memory, id, index, address, length, upload});
}

UnitMemoryMap UnitMemoryMap::LoadKorvoEEPromAddr()
{
    UnitMemoryMap map(UnitMemory::EEProm, MemoryVariant::korvo().absentAddress(UnitMemory::EEProm));
    for (const Entry &e : kKorvoEEProm)
        map.add(e.id, e.address, e.length, e.upload);
    return map;
}

UnitMemoryMap UnitMemoryMap::LoadLM6EEPromAddr()
{
    UnitMemoryMap map(UnitMemory::EEProm, MemoryVariant::lm6().absentAddress(UnitMemory::EEProm));
    for (const Entry &e : kLM6EEProm)
        map.add(e.id, e.address, e.length, e.upload);
    return map;
}

UnitMemoryMap UnitMemoryMap::LoadKorvoSEEPromAddr(int expansions)
{
    // One label block for the base chassis plus one per expansion, at most three. With 2
    // expansions, MeterLabels gets blocks at 4906, 5034 and 5162.
    const int areaBlocks = 1 + std::clamp(expansions, 0, 3);
    UnitMemoryMap map(UnitMemory::SEEProm, MemoryVariant::korvo().absentAddress(UnitMemory::SEEProm));
    for (const SEEEntry &e : kKorvoSEEProm) {
        // Every Korvo serial-EEPROM row is added with upload set to true, and each block starts at
        // address + length * k.
        const int blocks = e.span == Span::Phones ? kPhoneBlocks : e.span == Span::Area ? areaBlocks : 1;
        for (int k = 0; k < blocks; ++k)
            map.add(e.id, e.address + e.length * k, e.length, true, k);
    }
    return map;
}

UnitMemoryMap UnitMemoryMap::LoadLM6SEEPromAddr()
{
    UnitMemoryMap map(UnitMemory::SEEProm, MemoryVariant::lm6().absentAddress(UnitMemory::SEEProm));
    for (const Entry &e : kLM6SEEProm)
        map.add(e.id, e.address, e.length, e.upload);
    return map;
}

UnitMemoryMap UnitMemoryMap::LoadSEEPromAddrEvents(int hardwareId)
{
    const MemoryVariant &variant = MemoryVariant::forHardwareId(hardwareId);
    // Event rows are a separate map for either variant, chosen by hardware id, not by eeprom or
    // seeprom.
    UnitMemoryMap map(UnitMemory::SEEProm, variant.absentAddress(UnitMemory::SEEProm));
    for (const EventEntry &e : kEvents) {
        const int base = variant.isLM6() ? e.lm6Address : e.korvoAddress;
        for (int k = 0; k < e.blocks; ++k)
            map.add(e.id, base + e.length * k, e.length, true, k);
    }
    return map;
}

UnitMemoryMap UnitMemoryMap::eeprom(int hardwareId)
{
    // Any hardware id that does not map to the LM6 variant gets the Korvo layout.
    return MemoryVariant::forHardwareId(hardwareId).isLM6() ? LoadLM6EEPromAddr() : LoadKorvoEEPromAddr();
}

UnitMemoryMap UnitMemoryMap::seeprom(int hardwareId, int expansions)
{
    // LM6 has a single label layout, so the expansion count is used only for Korvo.
    return MemoryVariant::forHardwareId(hardwareId).isLM6() ? LoadLM6SEEPromAddr()
                                                            : LoadKorvoSEEPromAddr(expansions);
}

QList<int> UnitMemoryMap::addresses() const
{
    QList<int> list;
    for (const MemoryItem &item : m_items)
        list.append(item.address);
    return list;
}

QList<int> UnitMemoryMap::sizes() const
{
    QList<int> list;
    for (const MemoryItem &item : m_items)
        list.append(item.length);
    return list;
}

std::vector<MemoryItem> UnitMemoryMap::transferItems() const
{
    std::vector<MemoryItem> items;
    std::copy_if(m_items.begin(), m_items.end(), std::back_inserter(items),
                 [this](const MemoryItem &item) { return item.length != 0 && item.address != m_absent; });
    return items;
}

std::optional<MemoryItem> UnitMemoryMap::itemAt(int address) const
{
    // The first item at that address wins, and asking for the absent address finds nothing.
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const MemoryItem &item) {
        return item.address == address && item.address != m_absent;
    });
    if (it == m_items.end())
        return std::nullopt;
    return *it;
}

// The factory copy always lives in serial EEPROM, at the item's own offset plus a base that
// depends on which memory the item came from.
MemoryItem UnitMemoryMap::factoryCopy(const MemoryItem &item)
{
    MemoryItem copy = item;
    copy.memory = UnitMemory::SEEProm;
    copy.address += item.memory == UnitMemory::EEProm ? MemoryVariant::FactoryEEPromCopyBase
                                                       : MemoryVariant::FactorySEEPromCopyBase;
    return copy;
}
