#pragma once

#include <QRect>
#include <QSize>
#include <array>

// Where the controls of one channel tab of a site's panel go, in pixels of the tab's frame:
// four rounded boxes (info, relays, meters, status), the logo at the bottom of the left
// column, and the eight channels as a 2 x 4 relay grid and two 4 x 2 grids of dials and lamps.
struct SitePanelLayout
{
    static constexpr int Margin = 7;
    static constexpr int Gap = 5;
    static constexpr int Inset = 10;

    std::array<QRect, 4> boxes;
    QRect logo;
    QPoint labelsOrigin;
    QRect connectButton;
    QRect logNowButton;
    double fontPoints = 0;
    std::array<QRect, 8> relays;
    std::array<QRect, 8> meters;
    std::array<QRect, 8> leds;

    static SitePanelLayout compute(QSize frame, int logoHeight);
};
