#include "MeterWindowLayout.h"

#include "Twips.h"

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
    const double sideWidth = sw - sideLeft;
    const double ledHeight = LampShare * sh;
    const double relayTop = ledHeight + GapTwips;
    MeterWindowLayout l;
    l.dial = fromTwips(0, 0, dialWidth, sh);
    l.led = fromTwips(sideLeft, 0, sideWidth, ledHeight);
    l.relays = fromTwips(sideLeft, relayTop, sideWidth, sh - relayTop);
    return l;
}
