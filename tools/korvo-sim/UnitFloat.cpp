/*
 * Converts between IEEE single-precision floats and the unit's 4-byte layout. The exponent byte
 * moves to the front, the sign joins the top mantissa bits, and the two lowest mantissa bits trade
 * places. decode and encode mirror each other.
 */
#include "UnitFloat.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace UnitFloat {

namespace {

std::uint8_t swapLowBits(std::uint8_t b)
{
    // Exchanges bits 0 and 1 and keeps the rest: 0x01 becomes 0x02 and 0x03 stays 0x03. Applying
    // it twice gives the byte back.
    return static_cast<std::uint8_t>((b & 0xFC) | ((b & 0x01) << 1) | ((b & 0x02) >> 1));
}

} // namespace

float decode(const QByteArray &bytes, int at)
{
    if (at < 0 || at + 4 > bytes.size())
        return 0.0f;
    const auto b = [&](int i) { return static_cast<std::uint8_t>(bytes.at(at + i)); };
    const std::uint8_t exponent = b(0);
    const std::uint8_t signAndHigh = b(1);
    const std::uint32_t ieee = (std::uint32_t(signAndHigh & 0x80) << 24) | (std::uint32_t(exponent) << 23)
                               | (std::uint32_t(signAndHigh & 0x7F) << 16) | (std::uint32_t(b(2)) << 8)
                               | swapLowBits(b(3));
    const float value = std::bit_cast<float>(ieee);
    // Infinities and NaNs read back as 0, like short input.
    return std::isfinite(value) ? value : 0.0f;
}

QByteArray encode(float value)
{
    const std::uint32_t ieee = std::bit_cast<std::uint32_t>(value);
    QByteArray out(4, '\0');
    // For 1.0f (0x3F800000) this gives 7F 00 00 00: exponent 0x7F, sign 0, no mantissa bits.
    out[0] = static_cast<char>((ieee >> 23) & 0xFF);
    out[1] = static_cast<char>(((ieee >> 24) & 0x80) | ((ieee >> 16) & 0x7F));
    out[2] = static_cast<char>((ieee >> 8) & 0xFF);
    out[3] = static_cast<char>(swapLowBits(static_cast<std::uint8_t>(ieee & 0xFF)));
    return out;
}

} // namespace UnitFloat
