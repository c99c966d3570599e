/*
 * Splits a meter window's inner area into dial, sparkline, lamp and relay rectangles by fixed
 * shares. innerSizeFor works the same sums in reverse to find the smallest inner size for given
 * instrument sizes. defaultPosition places a window beside the site panel and keeps its top-left
 * corner on the screen. The shares and the gap are applied in twips and converted to pixels edge
 * by edge.
 */
#include "MeterWindowLayout.h"

#include "Twips.h"

#include <algorithm>
#include <cmath>

namespace {
// The proportions were set in twips; every edge is rounded to pixels on its own.
QRect fromTwips(double left, double top, double width, double height)
{
    const auto px = [](double twips) { return Twips::toPixels(twips); };
    return QRect(px(left), px(top), px(width), px(height));
}
} // namespace

MeterWindowLayout MeterWindowLayout::compute(QSize inner)
{
    const double sw = Twips::fromPixels(inner.width());
    const double sh = Twips::fromPixels(inner.height());
    const double dialWidth = DialShare * sw;
    const double sideLeft = dialWidth + GapTwips;
    // The side column takes whatever width is left after the dial and one gap.
    const double sideWidth = sw - sideLeft;
    const double ledHeight = LampShare * sh;
    const double relayTop = ledHeight + GapTwips;
    const double sparklineHeight = SparklineShare * sh;
    // The dial takes the height that remains once the sparkline's share and one gap are taken off.
    const double dialHeight = sh - sparklineHeight - GapTwips;
    MeterWindowLayout l;
    l.dial = fromTwips(0, 0, dialWidth, dialHeight);
    l.sparkline = fromTwips(0, dialHeight + GapTwips, dialWidth, sparklineHeight);
    l.led = fromTwips(sideLeft, 0, sideWidth, ledHeight);
    l.relays = fromTwips(sideLeft, relayTop, sideWidth, sh - relayTop);
    return l;
}

QSize MeterWindowLayout::innerSizeFor(QSize dial, QSize lamp, QSize relays)
{
    const double gap = Twips::toPixels(GapTwips);
    const auto atLeast = [](double pixels) { return int(std::ceil(pixels)); };
    // The wider need sets the width: a 200-pixel dial needs ceil(200 / 0.5265) = 380, and the lamp
    // or relays need (their width + gap) / 0.4735.
    const int width = std::max(atLeast(dial.width() / DialShare),
                               atLeast((std::max(lamp.width(), relays.width()) + gap) / (1 - DialShare)));
    // The tallest of three needs sets the height: the dial plus a gap over 0.84, the lamp over
    // 0.4378, and the relays plus a gap over 0.5622.
    const int height = std::max({atLeast((dial.height() + gap) / (1 - SparklineShare)), atLeast(lamp.height() / LampShare),
                                 atLeast((relays.height() + gap) / (1 - LampShare))});
    return QSize(width, height).expandedTo(MinimumInner);
}

QPoint MeterWindowLayout::defaultPosition(QSize size, QRect panel, QRect screen, int cascade)
{
    const int step = CascadeStep * cascade;
    // The first choice is just right of the panel, shifted right by the cascade step.
    int left = panel.right() + 1 + step;
    if (left + size.width() > screen.right() + 1)
        left = panel.left() - size.width() - step;
    if (left < screen.left())
        left = panel.right() + 1 - size.width() - step;
    const int top = panel.top() + step;
    // A window larger than the screen keeps its top-left corner on it.
    const int x = std::max(screen.left(), std::min(left, screen.right() + 1 - size.width()));
    const int y = std::max(screen.top(), std::min(top, screen.bottom() + 1 - size.height()));
    return QPoint(x, y);
}
