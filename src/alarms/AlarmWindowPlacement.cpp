#include "AlarmWindowPlacement.h"

#include <algorithm>

namespace {

QRect band(const QRect &area, int top, int height)
{
    return QRect(area.left(), top, area.width(), std::max(0, height));
}

} // namespace

QRect AlarmWindowPlacement::frame() const
{
    const int height = std::min(wantedHeight, available.height());
    const QRect atBottom = band(available, available.bottom() + 1 - height, height);
    if (mainFrame.isEmpty())
        return atBottom;

    // Room beside the main window: the larger free strip above or below it, when a few rows fit.
    const int below = available.bottom() - mainFrame.bottom();
    const int above = mainFrame.top() - available.top();
    if (std::max(below, above) >= minimumHeight) {
        if (below >= above) {
            const int h = std::min(height, below);
            return band(available, available.bottom() + 1 - h, h);
        }
        return band(available, available.top(), std::min(height, above));
    }

    // No room: cover the lower part of the main window (its log), or the upper part when its
    // commands are down there, or else the space just under its commands.
    if (mainControls.isEmpty() || !atBottom.intersects(mainControls))
        return atBottom;
    const QRect atTop = band(available, available.top(), height);
    if (!atTop.intersects(mainControls))
        return atTop;
    const int top = mainControls.bottom() + 1;
    return band(available, top, std::min(height, available.bottom() + 1 - top));
}
