/*
 * Fixed twip margins set the widths. Example: innerWidth 12000, logLeft 0 and columns of 1500 and
 * 2000 give 9000, 5090 and 8880.
 */
#include "LogPanelLayout.h"

LogPanelLayout LogPanelLayout::compute(int innerWidth, int logLeft, int timeColumnWidth, int sourceColumnWidth)
{
    LogPanelLayout l;
    l.logWidth = innerWidth - logLeft - 3000;
    l.messageColumnWidth = innerWidth - logLeft - timeColumnWidth - sourceColumnWidth - 3410;
    l.scriptsListLeft = l.logWidth - 120;
    return l;
}
