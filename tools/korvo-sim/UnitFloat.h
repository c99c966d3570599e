#pragma once

#include <QByteArray>

// The unit's 4-byte floating-point format, in memory (address) order: exponent byte first, then sign
// with the high mantissa bits, then the middle and low mantissa bytes, the two lowest bits exchanged.
namespace UnitFloat {

// Four bytes from `at` onwards; anything unreadable or not a finite number gives 0.
float decode(const QByteArray &bytes, int at = 0);

// The four bytes of `value` in memory order.
QByteArray encode(float value);

} // namespace UnitFloat
