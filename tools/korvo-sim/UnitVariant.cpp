/*
 * Builds each of the two hardware variants once, by filling a UnitVariant with counts and
 * MemoryPlace addresses; ee and see tag an address with its memory. A setting a variant never
 * assigns keeps the Absent default, so UnitMemory::timer answers 0 for it and a read there is
 * empty. latchCapable decides per relay from the hardware id.
 */
#include "UnitVariant.h"

#include "UnitKind.h"

namespace {

MemoryPlace ee(int address) { return {MemoryPlace::EEPROM, address}; }
MemoryPlace see(int address) { return {MemoryPlace::SEEPROM, address}; }

UnitVariant makeKorvo()
{
    UnitVariant v;
    v.name = QStringLiteral("Korvo-8");
    v.hardwareId = UnitKind::KorvoHardwareId;
    v.channels = v.statusInputs = v.relays = 32;
    v.maxExpansions = 3;
    // Four bytes give one bit to each of the 32 channels.
    v.bitBytes = 4;
    v.statusPolarity = ee(0);
    v.statusAlarmType = ee(4);
    v.operationMode = ee(8);
    v.localMode = ee(9);
    v.expansionCount = ee(17);
    v.channelAlarm = ee(24);
    v.temperatureMap = ee(90);
    v.firmwareMajor = ee(95);
    v.firmwareMinor = ee(96);
    v.baudRate = ee(106);
    v.relayRestrict = ee(108);
    // The web pages read these 8 bytes as two halves of 4, lrest from the first and rrest from the
    // second.
    v.relayRestrictBytes = 8;
    v.meterScalar = ee(117);
    v.meterUnitIndex = ee(277);
    v.meterMultChannel = ee(309);
    v.meterMode = ee(341);
    v.lowWarning = ee(373);
    v.highWarning = ee(501);
    v.lowCritical = ee(629);
    v.highCritical = ee(757);
    v.statusAlarmLevel = ee(885);
    v.telephoneCodes = ee(889);
    v.computerCodes = ee(944);
    v.minScale = see(261);
    v.maxScale = see(389);
    v.siteLabel = see(7978);
    v.meterLabels = see(4906);
    v.meterLabelLength = 16;
    v.statusLabels = see(5418);
    v.relayLabels = see(7466);
    v.statusColors = see(7994);
    v.dialOutList = see(1674);
    v.alarmValidationTimer = ee(66);
    v.eventArea = see(2330);
    return v;
}

UnitVariant makeLm6()
{
    UnitVariant v;
    v.name = QStringLiteral("LM6");
    v.hardwareId = UnitKind::LM6HardwareId;
    // An LM6 leaves localMode, expansionCount, the firmware version, meterUnitIndex,
    // telephoneCodes and dialOutList Absent, and keeps its scales and status colors in EEPROM.
    v.channels = 8;
    v.statusInputs = 5;
    v.relays = 6;
    v.maxExpansions = 0;
    v.bitBytes = 1;
    v.statusPolarity = ee(1);
    v.statusAlarmType = ee(2);
    v.operationMode = ee(3);
    v.channelAlarm = ee(4);
    v.baudRate = ee(30);
    v.relayRestrict = ee(32);
    v.relayRestrictBytes = 1;
    v.meterScalar = ee(33);
    v.meterMultChannel = ee(78);
    v.meterMode = ee(86);
    v.temperatureMap = ee(73);
    v.lowWarning = ee(94);
    v.highWarning = ee(126);
    v.lowCritical = ee(158);
    v.highCritical = ee(190);
    v.statusAlarmLevel = ee(222);
    v.computerCodes = ee(223);
    v.minScale = ee(314);
    v.maxScale = ee(346);
    v.statusColors = ee(309);
    v.siteLabel = see(2576);
    v.meterLabels = see(2592);
    v.meterLabelLength = 16;
    v.statusLabels = see(2800);
    v.relayLabels = see(3000);
    v.alarmValidationTimer = ee(20);
    // With the default eventAreaSize of 2576, the schedule ends exactly where siteLabel begins.
    v.eventArea = see(0);
    return v;
}

} // namespace

const UnitVariant &UnitVariant::korvo()
{
    // This is built on first use and lives for the whole program, so UnitMemory may keep a pointer
    // to it.
    static const UnitVariant v = makeKorvo();
    return v;
}

const UnitVariant &UnitVariant::lm6()
{
    static const UnitVariant v = makeLm6();
    return v;
}

bool UnitVariant::latchCapable(int channel) const
{
    if (channel < 0 || channel >= relays)
        return false;
    if (!UnitKind::isKorvo(hardwareId))
        return true;
    // On a Korvo, only the last two relays of each group of 8 latch: 6, 7, 14, 15 and so on. Other
    // hardware ids latch on every relay.
    return channel % 8 >= 6;
}
