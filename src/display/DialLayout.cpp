/*
 * Scales a dial's parts to its control size. The read-out strip takes the bottom 15% of the
 * height, and the drawing gets the rest. The fonts are 17% of the drawing's height, each with its
 * own cap, and the radius fits whichever side limits the arc.
 */
#include "DialLayout.h"

#include "Twips.h"

#include <algorithm>
#include <cmath>

DialLayout DialLayout::compute(int widthPx, int heightPx, float maxAngle, int previousIndicatorSize)
{
    DialLayout l;
    const double W = Twips::fromPixels(widthPx);
    const double H = Twips::fromPixels(heightPx);
    l.readoutFontPoints = std::max(1, Twips::toPixels(0.1 * H));
    l.readoutHeight = Twips::toPixels(0.15 * H);
    l.readoutTop = heightPx - l.readoutHeight;
    l.indicatorLeft = Twips::toPixels(0.05 * W);
    l.indicatorSize = Twips::toPixels(0.05 * H);
    l.indicatorTop = l.readoutTop - previousIndicatorSize - Twips::toPixels(120);
    l.pixelWidth = widthPx;
    l.pixelHeight = l.readoutTop;
    const double PH = l.pixelHeight;
    const int f = int(std::lround(0.17 * PH));
    l.captionFont = std::min(f, 20);
    l.unitFont = std::min(f, 18);
    l.scaleFont = std::min(f, 14);
    const double AW = l.pixelWidth - 6;
    const double AH = std::round(PH - (2.0 * l.captionFont) * 1.1 - 6);
    const double span = 2.12 * std::cos(double(maxAngle));
    const double k = span / 1.22;
    // The arc is limited by height when the drawing is wider than k. For example, 200x200 px with
    // maxAngle Pi/6 gives AW 194 and AH 120, a ratio of 1.62 over k 1.50. Height rules, so the
    // radius is 0.95*120/1.22 = 93.4 and cy comes to 130.
    if (AH > 0 && AW / AH > k)
        l.radius = float(0.95 * AH / 1.22);
    else
        l.radius = float(0.95 * AW / span);
    l.radius = std::max(0.0f, l.radius);
    l.ring = 0.06f * l.radius;
    l.cx = int(std::lround(0.5 * l.pixelWidth));
    l.cy = int(std::lround(0.57 * PH + 0.45 * l.radius - 0.5 * l.unitFont));
    return l;
}
