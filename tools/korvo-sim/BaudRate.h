#pragma once

#include <QtGlobal>

// The serial speeds a unit can run at, and the byte by which its memory remembers the speed.
// 0xFF in that byte means "take the speed from the next confirmation byte on the line".
namespace BaudRate {

inline constexpr quint8 Detect = 0xFF;
inline constexpr int Default = 38400;

// The code of a speed, or Detect when the speed is not one the unit knows.
quint8 code(int baud);
bool isKnown(int baud);

} // namespace BaudRate
