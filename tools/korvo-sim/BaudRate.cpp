/*
 * Maps a serial speed to its index in the table of eight known speeds, so 9600 gives 3; any other
 * speed gives Detect.
 */
#include "BaudRate.h"

#include <array>

namespace BaudRate {

namespace {
constexpr std::array<int, 8> Speeds = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
}

quint8 code(int baud)
{
    for (std::size_t i = 0; i < Speeds.size(); ++i)
        if (Speeds[i] == baud)
            return quint8(i);
    return Detect;
}

bool isKnown(int baud)
{
    return code(baud) != Detect;
}

} // namespace BaudRate
