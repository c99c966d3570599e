#pragma once

#include <QString>
#include <array>

// The program's image of one unit's EEPROM.
struct EEPromImage
{
    std::array<QString, 5> DTMFPW;   // telephone access codes, Base64
    std::array<QString, 4> SERIALPW; // computer access codes by access level, Base64
};
