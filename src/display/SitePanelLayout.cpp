/*
 * Computes, from a tab frame's size and the logo's height, every rectangle of a site panel in one
 * pass with no state kept between calls. The frame splits into a left column (info box over relay
 * box) and a right column (meter box over status box). Buttons, font and grid cells scale with an
 * eighth of the frame's width and height. The eight channels fill a two-column relay grid and two
 * four-column grids of meters and lamps.
 */
#include "SitePanelLayout.h"

#include <algorithm>
#include <cmath>

namespace {
int rounded(double v)
{
    return int(std::lround(v));
}

// Takes exclusive right and bottom edges, so the inclusive corner form of QRect needs 1 taken off:
// between(7, 7, 107, 57) is 100 x 50.
QRect between(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
} // namespace

SitePanelLayout SitePanelLayout::compute(QSize frame, int logoHeight)
{
    const int fw = frame.width();
    const int fh = frame.height();
    SitePanelLayout l;
    // Example for an 800 x 600 frame: u = 100 and v = 75. Then b = min(round(12.75), 25) = 13 and
    // f = round(0.4 * 57) = 23, so the buttons are 80 x 23 at y = 67.
    const int u = rounded(fw / 8.0);
    const int v = rounded(fh / 8.0);
    const int b = std::min(rounded(0.17 * v), 25);
    const int f = std::max(0, rounded(0.4 * (v - b - 5)));
    l.fontPoints = std::max(1.0, 0.12 * v);
    l.labelsOrigin = QPoint(Margin + Inset, Margin + Inset);
    l.connectButton = QRect(l.labelsOrigin.x(), 4 * b + 15, rounded(0.8 * u), f);
    l.logNowButton = l.connectButton.translated(l.connectButton.width() + 4, 0);

    // The left column takes 35% of the width left after three margins (21 = 3 * Margin). For fw =
    // 800 its right edge is round(7 + 0.35 * 779) = 280.
    const int b1Right = rounded(7 + 0.35 * (fw - 21));
    const int b1Bottom = rounded(7 + 0.15 * (fh - 21));
    const int b3Bottom = rounded(7 + 0.65 * (fh - 21));
    l.boxes[0] = between(Margin, Margin, b1Right, b1Bottom);
    l.boxes[1] = between(Margin, b1Bottom + Margin, b1Right, fh - Margin);
    l.boxes[2] = between(b1Right + Margin, Margin, fw - Margin, b3Bottom);
    l.boxes[3] = between(b1Right + Margin, b3Bottom + Margin, fw - Margin, fh - Margin);
    l.logo = QRect(l.boxes[0].left() + 3, fh - 2 * Margin - logoHeight, l.boxes[0].width() - 6, logoHeight);

    // Clamped at 0 so that a small frame gives empty cells, not negative sizes. The relay box
    // leaves room for the logo and 35 pixels of padding, then splits into 2 columns and 4 rows;
    // the meter box makes 4 columns and 2 rows.
    const int rw = std::max(0, rounded((l.boxes[1].width() - 20) / 2.0));
    const int rh = std::max(0, rounded((l.boxes[1].height() - logoHeight - 20 - 15) / 4.0));
    const int mw = std::max(0, rounded((l.boxes[2].width() - 35) / 4.0));
    const int mh = std::max(0, rounded((l.boxes[2].height() - 25) / 2.0));
    const int lh = std::max(0, rounded((l.boxes[3].height() - 25) / 2.0));

    int relayTop = l.boxes[1].top() + Inset;
    int relayLeft = Margin + Inset;
    int meterLeft = l.boxes[2].left() + Inset;
    int meterTop = Margin + Inset;
    int ledTop = l.boxes[3].top() + Inset;
    // Relays go in pairs: an even j restarts at the left and an odd j steps right, then moves the
    // next pair down. Meters and lamps go four to a row, so j = 3 wraps them to the second row.
    for (int j = 0; j < 8; ++j) {
        relayLeft = (j % 2 == 0) ? Margin + Inset : relayLeft + rw + Gap;
        l.relays[size_t(j)] = QRect(relayLeft, relayTop, rw, rh);
        l.meters[size_t(j)] = QRect(meterLeft, meterTop, mw, mh);
        l.leds[size_t(j)] = QRect(meterLeft, ledTop, mw, lh);
        if (j % 4 == 3) {
            meterLeft = l.boxes[2].left() + Inset;
            meterTop += mh + Gap;
            ledTop += lh + Gap;
        } else {
            meterLeft += mw + Gap;
        }
        if (j % 2 == 1)
            relayTop += rh + Gap;
    }
    return l;
}
