/*
 * Gives memory items their printable names and their request address form, and sorts items into
 * the label groups an upload counts. itemName takes names from a table indexed by the ItemId
 * value.
 */
#include "MemoryItem.h"

#include <array>

namespace {

// The names must follow the ItemId order exactly, since itemName indexes by the enum value; the
// assert below checks only the count.
constexpr std::array kNames = {
    "StatusPolarity", "StatusAlarmType", "OperationMode", "RingNumRemoteMode", "RingNumLocalMode", "BadPWsNum",
    "RemoteModeExitCode", "ExpansionCount", "PTTData", "SilMapData", "SilThrLevel", "ChannelAlarm",
    "DTMFInactivityTMR", "PowerUPTMR", "ReferenceDelayTMR", "AlarmFixedVerifTMR", "AlarmFixedDelayTMR",
    "AlarmValidationTMR", "DTMFOnLinePWRepeatTMR", "StartDialingTMR", "DialOutTMR", "RedialTMR", "AudioEnabledTMR",
    "DTMFCutTMR", "SetupTimeOut", "TiedRelayEnabled", "LatchedRelayEnabled", "TemperatureMapData",
    "TemperatureScalar", "X10", "StatClockSync", "FirmWareVersionMajor", "FirmWareVersionMinor", "WebServer",
    "DTMFInvertedRelays", "RelayRestrict", "CurrentDetectDelay", "MeterScalar", "MeterUnitIndex",
    "MeterMultChannel", "MeterMode", "LowAlarmNC", "HighAlarmNC", "LowAlarmC", "HighAlarmC", "StatusAlarmLvl",
    "DTMFPW", "SERIALPW",
    "LowRelayNC", "HighRelayNC", "StatusRelayNC", "LowClosureTimeNC", "HighClosureTimeNC", "StatusClosureTimeNC",
    "DialOutPHNums", "ChanDialOutList", "MeterMinScale", "MeterMaxScale", "MeterLabels", "StatusLabels",
    "StatusONLabels", "StatusOFFLabels", "MeterUnitLabels", "RaiseRelayLabels", "LowerRelayLabels",
    "RelayControlLabels", "SiteLabel", "StatusColors", "LatchedRelayRaiseONLabels", "LatchedRelayRaiseOFFLabels",
    "LatchedRelayLowerONLabels", "LatchedRelayLowerOFFLabels",
    "EventDurations", "EventPeriods", "EventStartTimes", "EventActions", "EventEnableBits",
};
static_assert(kNames.size() == std::size_t(ItemId::EventEnableBits) + 1, "one name per item");

} // namespace

QByteArray MemoryItem::addressBytes() const
{
    QByteArray bytes(2, '\0');
    // Low byte first: address 300 becomes 44, 1; bits above 16 are dropped.
    bytes[0] = char(address & 0xFF);
    bytes[1] = char((address >> 8) & 0xFF);
    return bytes;
}

QString itemName(ItemId id)
{
    // id must be a declared enumerator; the table covers every one through EventEnableBits.
    return QString::fromLatin1(kNames[std::size_t(id)]);
}

QString memoryName(UnitMemory memory)
{
    // Any value other than EEProm is named as the serial EEPROM.
    return memory == UnitMemory::EEProm ? QStringLiteral("EEPROM") : QStringLiteral("serial EEPROM");
}

bool isLabelArea(ItemId id)
{
    using enum ItemId;
    switch (id) {
    case MeterLabels:
    case StatusLabels:
    case StatusONLabels:
    case StatusOFFLabels:
    case MeterUnitLabels:
    case RaiseRelayLabels:
    case LowerRelayLabels:
    case RelayControlLabels:
        return true;
    default:
        return false;
    }
}

bool isLabelItem(ItemId id)
{
    using enum ItemId;
    switch (id) {
    case SiteLabel:
    case LatchedRelayRaiseONLabels:
    case LatchedRelayRaiseOFFLabels:
    case LatchedRelayLowerONLabels:
    case LatchedRelayLowerOFFLabels:
        return true;
    default:
        // Label areas are labels too, so every label area is also a label item.
        return isLabelArea(id);
    }
}
