#pragma once

#include <array>

// Which relay channels can latch. On a Korvo only the last two channels of each group of 8 can;
// on an LM6 every channel can; on any other hardware none.
namespace LatchChannels {

// The Korvo latch-capable channel indexes, in the order the unit stores their latched settings.
inline constexpr std::array<int, 8> Korvo = {6, 7, 14, 15, 22, 23, 30, 31};

bool isLatchCapable(int hardwareId, int channel);

} // namespace LatchChannels
