#pragma once

#include <cstdint>

// How the unit keeps its access codes in its EEPROM, as the program and the simulated unit both
// read and write them.
//
// Computer code record: byte 0 the code length, then the code's characters, then 0.
// Telephone code record: byte 0 the access level in bits 4 to 6 and the code length in bits 0
// to 3, then one DTMF key value per byte, then 0. Keys "0" to "9" are their digit; "*" is 10,
// as DTMF keypads code it, so that it can never be taken for the key "0".
namespace AccessCodeFormat {

inline constexpr int ComputerRecordSize = 17;
inline constexpr int ComputerCodes = 4;
inline constexpr int MaxComputerCharacters = 16;

inline constexpr int TelephoneRecordSize = 11;
inline constexpr int TelephoneCodes = 5;
inline constexpr int MaxTelephoneDigits = 10;
inline constexpr std::uint8_t TelephoneStarKey = 10;
inline constexpr int TelephoneLevelShift = 4;
inline constexpr std::uint8_t TelephoneLevelMask = 0x07; // after the shift; bit 7 is ignored
inline constexpr std::uint8_t TelephoneLengthMask = 0x0F;
// Telephone access levels: 0 no access, 1 Reader, 2 Controller, 3 Administrator, 4 Master.
inline constexpr int TelephoneMasterLevel = 4;

// The Master computer code is the last record: only the Master may change it.
inline constexpr int MasterComputerCode = 3;

} // namespace AccessCodeFormat
