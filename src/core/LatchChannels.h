#pragma once

#include <array>

// Which relay channels can latch. On Korvo hardware (identifier 0) only the last two channels of
// each group of 8 can; on LM6 hardware (identifier 8) every channel can; on anything else none.
namespace LatchChannels {

inline constexpr int KorvoHardwareId = 0;
inline constexpr int LM6HardwareId = 8;

// The Korvo latch-capable channel indexes, in the order the unit stores their latched settings.
inline constexpr std::array<int, 8> Korvo = {6, 7, 14, 15, 22, 23, 30, 31};

bool isLatchCapable(int hardwareId, int channel);

} // namespace LatchChannels
