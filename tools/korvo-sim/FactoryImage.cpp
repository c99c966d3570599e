/*
 * Builds a unit's factory memory image. It clears EEPROM to zeros and SEEPROM to 0xFF, then writes
 * per-model defaults at the places the unit's variant gives: timers at fixed EEPROM addresses,
 * per-channel meter settings and labels, and the four computer access-code records. restore
 * overwrites everything, so whatever the memory held before is lost. setComputerCode can also be
 * called on its own to change one level's code.
 */
#include "FactoryImage.h"

#include "BaudRate.h"
#include "UnitKind.h"
#include "UnitMemory.h"

namespace FactoryImage {

namespace {

// The unit's timers in seconds, by EEPROM address, as a new site expects them.
struct Timer
{
    int address;
    quint16 seconds;
};
constexpr Timer KorvoTimers[] = {
    {56, 120}, {58, 300}, {60, 60}, {62, 60}, {64, 30}, {66, 30}, {68, 30},
    {78, 5}, {72, 15}, {74, 120}, {76, 15}, {80, 55}, {82, 15},
};
constexpr Timer Lm6Timers[] = {{12, 300}, {14, 60}, {16, 60}, {18, 30}, {20, 30}};

// "Volts" in the unit's list of measuring units.
constexpr quint8 FactoryUnitIndex = 2;

// Places a variant lacks are skipped, so one restore serves models with and without a given
// feature.
void fill(UnitMemory &memory, const MemoryPlace &place, int length, quint8 value)
{
    if (place.exists())
        memory.write(place.memory, place.address, QByteArray(length, char(value)));
}

} // namespace

void setComputerCode(UnitMemory &memory, int level, const QString &code)
{
    const MemoryPlace &codes = memory.variant().computerCodes;
    // Codes are stored as Latin-1, and a 20-character code keeps only its first 16.
    const QByteArray text = code.left(16).toLatin1();
    // Each record is 17 bytes: a length byte, then up to 16 characters padded with zeros. Level 2
    // therefore starts 34 bytes past the table start, and an empty code gives a record of length
    // 0.
    QByteArray record(17, '\0');
    record[0] = char(text.size());
    record.replace(1, text.size(), text);
    memory.write(codes.memory, codes.address + 17 * level, record);
}

void restore(UnitMemory &memory, const FactorySettings &settings)
{
    const UnitVariant &v = memory.variant();
    // Clearing both memories first means every byte not set below keeps this blank value.
    memory.write(MemoryPlace::EEPROM, 0, QByteArray(UnitMemory::EEPROMSize, '\0'));
    memory.write(MemoryPlace::SEEPROM, 0, QByteArray(UnitMemory::SEEPROMSize, char(0xFF)));

    fill(memory, v.statusPolarity, v.bitBytes, 0xFF);   // every input normal, not inverted
    memory.setByte(v.operationMode, 0, 0x08);            // all alarms enabled
    if (UnitKind::isKorvo(v.hardwareId)) {
        memory.write(MemoryPlace::EEPROM, 10, QByteArray("\x02\x04\x03", 3)); // rings, bad codes
        // The expansion count is clamped to what the variant allows, so a setting of -1 gives 0
        // and one of 99 gives maxExpansions.
        memory.setByte(v.expansionCount, 0, quint8(qBound(0, settings.expansions, v.maxExpansions)));
        memory.setByte(v.firmwareMajor, 0, quint8(settings.firmwareMajor));
        memory.setByte(v.firmwareMinor, 0, quint8(settings.firmwareMinor));
        memory.setByte({MemoryPlace::EEPROM, 92}, 0, 'A');  // X10 house code
    }
    // Each timer is two bytes, low byte first: 300 seconds is written as 0x2C then 0x01.
    const auto writeTimers = [&memory](const auto &timers) {
        for (const Timer &t : timers)
            memory.write(MemoryPlace::EEPROM, t.address, QByteArray().append(char(t.seconds & 0xFF)).append(char(t.seconds >> 8)));
    };
    if (UnitKind::isKorvo(v.hardwareId))
        writeTimers(KorvoTimers);
    else
        writeTimers(Lm6Timers);
    memory.setByte(v.temperatureMap, 0, 0x40);           // Celsius
    memory.setByte(v.baudRate, 0, BaudRate::code(BaudRate::Default));
    fill(memory, v.channelAlarm, v.channels, 0x8F);      // monitored, all four meter limits on

    // Every channel gets scale 1, the factory unit index, the 10/20/80/90 limits, a 0 to 100 range
    // and a one-based label, so channel 0 is "Meter 1".
    for (int c = 0; c < v.channels; ++c) {
        memory.setUnitFloat(v.meterScalar, c, 1.0f);
        memory.setByte(v.meterUnitIndex, c, FactoryUnitIndex);
        memory.setUnitFloat(v.lowCritical, c, 10.0f);
        memory.setUnitFloat(v.lowWarning, c, 20.0f);
        memory.setUnitFloat(v.highWarning, c, 80.0f);
        memory.setUnitFloat(v.highCritical, c, 90.0f);
        memory.setUnitFloat(v.minScale, c, 0.0f);
        memory.setUnitFloat(v.maxScale, c, 100.0f);
        memory.setLabel(v.meterLabels, c, v.meterLabelLength, QStringLiteral("Meter %1").arg(c + 1));
    }
    for (int c = 0; c < v.statusInputs; ++c)
        memory.setLabel(v.statusLabels, c, 16, QStringLiteral("Status %1").arg(c + 1));
    for (int c = 0; c < v.relays; ++c)
        memory.setLabel(v.relayLabels, c, 16, QStringLiteral("Relay %1").arg(c + 1));
    // Models that are not Korvo colour a fixed four inputs, whatever their statusInputs count
    // says.
    fill(memory, v.statusColors, UnitKind::isKorvo(v.hardwareId) ? v.statusInputs : 4, 0x46); // ON green, OFF blue
    fill(memory, v.dialOutList, 5 * v.channels, 20);                             // no numbers
    memory.setLabel(v.siteLabel, 0, 16, QStringLiteral("Sim %1").arg(v.name));
    // A new unit has an empty schedule: no event enabled, no step, counts of 0.
    fill(memory, v.eventArea, v.eventAreaSize, 0);

    if (v.telephoneCodes.exists())
        memory.setByte(v.telephoneCodes, 4 * 11, 4 * 16); // Master telephone level, no code
    // All four levels are written, so a level with an empty code still gets a record, with length
    // 0.
    for (int level = 0; level < 4; ++level)
        setComputerCode(memory, level, settings.computerCodes[size_t(level)]);
}

} // namespace FactoryImage
