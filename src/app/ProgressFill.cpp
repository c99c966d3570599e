/*
 * Turns a count of remaining records into the filled width of a progress panel.
 */
#include "ProgressFill.h"

#include <algorithm>
#include <cstdlib>

namespace ProgressFill {

int width(int panelWidth, int remaining, int total)
{
    if (remaining < 1 || total <= 0 || panelWidth <= 0)
        return 0;
    // The share done is the distance between remaining and total: panel 200, remaining 30 of 120
    // gives 90 done, 200*90/120 = 150 pixels; the product is taken in 64 bits so it cannot
    // overflow.
    const long long done = std::llabs(static_cast<long long>(remaining) - total);
    // Clamped so a remaining count far above the total still draws at most the full panel.
    return int(std::min<long long>(panelWidth, panelWidth * done / total));
}

} // namespace ProgressFill
