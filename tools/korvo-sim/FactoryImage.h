#pragma once

#include <QString>
#include <array>

class UnitMemory;

// What a unit leaves the factory with, beyond the fixed defaults.
struct FactorySettings
{
    int firmwareMajor = 2;
    int firmwareMinor = 5;
    int expansions = 0;
    // The computer access codes of the levels Reader, Controller, Administrator and Master;
    // an empty code leaves its level without a record.
    std::array<QString, 4> computerCodes;
};

// Writes the factory contents of both memories: meters scaled 0 to 100 with alarm limits at
// 10/20/80/90 so that a moving meter raises alarms, plain labels, one computer access code.
namespace FactoryImage {

void restore(UnitMemory &memory, const FactorySettings &settings);

// Writes one computer access-code record (levels 0 to 3); codes longer than 16 characters are cut.
void setComputerCode(UnitMemory &memory, int level, const QString &code);

} // namespace FactoryImage
