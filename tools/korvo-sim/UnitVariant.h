#pragma once

#include <QString>

// Where a setting lives in one of the unit's two memories.
struct MemoryPlace
{
    enum Memory { EEPROM, SEEPROM, Absent };
    Memory memory = Absent;
    int address = 0;

    bool exists() const { return memory != Absent; }
};

// What distinguishes the two hardware variants: channel counts and the addresses of the settings
// that the unit itself acts on.
struct UnitVariant
{
    QString name;
    quint8 hardwareId = 0;       // carried in the firmware version answer
    int channels = 32;           // meter channels held in memory
    int statusInputs = 32;
    int relays = 32;
    int maxExpansions = 3;
    int bitBytes = 4;            // bytes of a per-channel bit item

    MemoryPlace statusPolarity;
    MemoryPlace statusAlarmType;
    MemoryPlace operationMode;   // bit 3: all alarms enabled
    MemoryPlace localMode;       // nonzero: relays are operated at the unit only
    MemoryPlace expansionCount;
    MemoryPlace channelAlarm;
    MemoryPlace temperatureMap;  // bit 6: Celsius
    MemoryPlace firmwareMajor;
    MemoryPlace firmwareMinor;
    MemoryPlace baudRate;
    MemoryPlace relayRestrict;
    int relayRestrictBytes = 8;
    MemoryPlace meterScalar;
    MemoryPlace meterUnitIndex;
    MemoryPlace meterMultChannel;
    MemoryPlace meterMode;
    MemoryPlace lowWarning;
    MemoryPlace highWarning;
    MemoryPlace lowCritical;
    MemoryPlace highCritical;
    MemoryPlace statusAlarmLevel;
    MemoryPlace telephoneCodes;
    MemoryPlace computerCodes;
    MemoryPlace minScale;
    MemoryPlace maxScale;
    MemoryPlace siteLabel;
    MemoryPlace meterLabels;
    int meterLabelLength = 16;
    MemoryPlace statusLabels;
    MemoryPlace relayLabels;
    MemoryPlace statusColors;
    MemoryPlace dialOutList;
    MemoryPlace alarmValidationTimer;  // seconds an alarm condition must hold
    MemoryPlace eventArea;             // the event schedule, eventAreaSize bytes
    int eventAreaSize = 2576;

    static const UnitVariant &korvo();
    static const UnitVariant &lm6();

    // Channels whose relays can latch.
    bool latchCapable(int channel) const;
};
