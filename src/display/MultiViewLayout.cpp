#include "MultiViewLayout.h"

#include "Twips.h"

#include <algorithm>
#include <cmath>

MultiViewLayout MultiViewLayout::compute(QSize inner, int optionsBottom, int dataColumnsWidth)
{
    // Worked in twips, the unit the window's margins were set in.
    const auto px = [](double twips) { return Twips::toPixels(twips); };
    // A window shrunk below the margins gets empty boxes rather than negative ones.
    const auto size = [&](double twips) { return px(std::max(0.0, twips)); };
    const double sw = Twips::fromPixels(inner.width());
    const double sh = Twips::fromPixels(inner.height());
    const double frameWidth = sw - 60;
    const double frameHeight = sh - 60;
    const double top = Twips::fromPixels(optionsBottom);
    const double listWidth = frameWidth - 240;
    MultiViewLayout l;
    l.frame = QRect(px(60), px(50), size(frameWidth), size(frameHeight));
    l.list = QRect(px(120), optionsBottom, size(listWidth), size(frameHeight - top - 120));
    l.nameColumnWidth = px(std::fabs((listWidth - Twips::fromPixels(dataColumnsWidth) - 350) / 2));
    return l;
}

int MultiViewLayout::innerWidthFor(int nameColumnWidth, int dataColumnsWidth)
{
    // compute() backwards: the frame's and the list's margins, the 350 twips it keeps free, then
    // the data columns and the two shared ones.
    const double twips = 60 + 240 + 350 + Twips::fromPixels(dataColumnsWidth) + 2.0 * Twips::fromPixels(nameColumnWidth);
    return int(std::ceil(Twips::toPixels(twips))) + 1;
}
