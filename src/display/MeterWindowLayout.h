#pragma once

#include <QRect>
#include <QSize>

// Where a meter window puts its instruments: the dial takes the left half, the lamp the top of
// the right column and the relay pair the rest of it, with a 105-twip gap between them.
struct MeterWindowLayout
{
    static constexpr double DialShare = 0.5265;
    static constexpr double LampShare = 0.4378;
    static constexpr int GapTwips = 105;

    QRect dial;
    QRect led;
    QRect relays;

    // inner: the window's inner size in pixels; the rectangles are in pixels too.
    static MeterWindowLayout compute(QSize inner);
};
