#pragma once

#include <cstdint>

// The frame on the serial line, both directions: an End flag, the body and its 16-bit additive
// checksum (low byte first), then another End flag. Inside the frame every End and Esc byte is
// sent as a two-byte escape (byte stuffing as in SLIP), so a flag never appears in a body.
// The program's link and the simulated unit both frame with these bytes.
namespace KorvoFrame {

inline constexpr std::uint8_t End = 0xC0;
inline constexpr std::uint8_t Esc = 0xDB;
inline constexpr std::uint8_t EscEnd = 0xDC; // Esc EscEnd stands for End
inline constexpr std::uint8_t EscEsc = 0xDD; // Esc EscEsc stands for Esc

} // namespace KorvoFrame
