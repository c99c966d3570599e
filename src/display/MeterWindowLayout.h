#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a meter window puts its instruments: the dial takes the left half above the line of its
// last minutes, the lamp the top of the right column and the relay pair the rest of it, with a
// 105-twip gap between them.
struct MeterWindowLayout
{
    static constexpr double DialShare = 0.5265;
    static constexpr double LampShare = 0.4378;
    static constexpr double SparklineShare = 0.16;
    static constexpr int GapTwips = 105;

    QRect dial;
    QRect sparkline;
    QRect led;
    QRect relays;

    // Below this inner size the instruments would be squeezed past reading.
    static constexpr QSize MinimumInner{300, 160};
    // How far each further window opens down and right of the one before.
    static constexpr int CascadeStep = 24;

    // inner: the window's inner size in pixels; the rectangles are in pixels too.
    static MeterWindowLayout compute(QSize inner);
    // The inner size at which the dial, the lamp and the relays are at least as large as the
    // ones given (the site panel's), and never below MinimumInner.
    static QSize innerSizeFor(QSize dial, QSize lamp, QSize relays);
    // Where a window of `size` opens when nothing saved says where: right of the site panel,
    // else left of it, else over its right edge; the window `cascade` places down the cascade;
    // always inside `screen`.
    static QPoint defaultPosition(QSize size, QRect panel, QRect screen, int cascade);
};
