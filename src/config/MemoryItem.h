#pragma once

#include <QByteArray>
#include <QString>

// The unit's two non-volatile memories.
enum class UnitMemory { EEProm, SEEProm };

// Every item the unit memory map can name. Several items exist on one variant only, and on LM6
// some serial-EEPROM fields (scales, auto-fix settings, colours) sit in the EEPROM.
enum class ItemId {
    // EEPROM
    StatusPolarity, StatusAlarmType, OperationMode, RingNumRemoteMode, RingNumLocalMode, BadPWsNum,
    RemoteModeExitCode, ExpansionCount, PTTData, SilMapData, SilThrLevel, ChannelAlarm,
    DTMFInactivityTMR, PowerUPTMR, ReferenceDelayTMR, AlarmFixedVerifTMR, AlarmFixedDelayTMR,
    AlarmValidationTMR, DTMFOnLinePWRepeatTMR, StartDialingTMR, DialOutTMR, RedialTMR, AudioEnabledTMR,
    DTMFCutTMR, SetupTimeOut, TiedRelayEnabled, LatchedRelayEnabled, TemperatureMapData,
    TemperatureScalar, X10, StatClockSync, FirmWareVersionMajor, FirmWareVersionMinor, WebServer,
    DTMFInvertedRelays, RelayRestrict, CurrentDetectDelay, MeterScalar, MeterUnitIndex,
    MeterMultChannel, MeterMode, LowAlarmNC, HighAlarmNC, LowAlarmC, HighAlarmC, StatusAlarmLvl,
    DTMFPW, SERIALPW,
    // serial EEPROM
    LowRelayNC, HighRelayNC, StatusRelayNC, LowClosureTimeNC, HighClosureTimeNC, StatusClosureTimeNC,
    DialOutPHNums, ChanDialOutList, MeterMinScale, MeterMaxScale, MeterLabels, StatusLabels,
    StatusONLabels, StatusOFFLabels, MeterUnitLabels, RaiseRelayLabels, LowerRelayLabels,
    RelayControlLabels, SiteLabel, StatusColors, LatchedRelayRaiseONLabels, LatchedRelayRaiseOFFLabels,
    LatchedRelayLowerONLabels, LatchedRelayLowerOFFLabels,
    // event area of the serial EEPROM
    EventDurations, EventPeriods, EventStartTimes, EventActions, EventEnableBits,
};

// One entry of a memory map: what a transfer queues to read or write one item. `index` tells
// the block of an item that spans several (label areas, phone numbers, event blocks), else 0.
struct MemoryItem
{
    UnitMemory memory = UnitMemory::EEProm;
    ItemId id = ItemId::StatusPolarity;
    int index = 0;
    int address = 0;
    int length = 0;
    bool upload = true; // whether a configuration upload writes it

    bool operator==(const MemoryItem &) const = default;

    // The address as a request carries it: low byte first.
    QByteArray addressBytes() const;
};

// "StatusPolarity", "MeterLabels" ...: the image field name an item is known by.
QString itemName(ItemId id);
// "EEPROM" or "serial EEPROM".
QString memoryName(UnitMemory memory);
// A serial-EEPROM label area: one label per channel, in 128-byte blocks.
bool isLabelArea(ItemId id);
// What an upload counts as labels: the label areas, the site label and the latched-relay labels.
bool isLabelItem(ItemId id);
