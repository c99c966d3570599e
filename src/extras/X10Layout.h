#pragma once

#include <QRect>

// Where the X10 window puts its sixteen unit controls, in twips: two rows of eight, units 0 to 7
// on top, each an eighth of the room left by the 60-twip gaps.
namespace X10Layout {

inline constexpr int Gap = 60;

inline QRect unitRect(int unit, int innerWidth, int innerHeight)
{
    const int width = qRound((innerWidth - 540) / 8.0);
    const int height = qRound((innerHeight - 180) / 2.0);
    const int column = unit % 8;
    const int row = unit / 8;
    return QRect(Gap + column * (width + Gap), Gap + row * (height + Gap), width, height);
}

} // namespace X10Layout
