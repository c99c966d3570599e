#pragma once

#include <QRect>
#include <QSize>

// Where the multi-meter view puts its frame and list, and how wide its "Name" and "Alarm(s)"
// columns are: the two share what the three data columns leave of the list.
struct MultiViewLayout
{
    QRect frame;
    // In the frame's coordinates.
    QRect list;
    int nameColumnWidth = 0;

    // All sizes in pixels: inner is the window's inner size, optionsBottom the option buttons'
    // bottom edge in the frame, dataColumnsWidth the three data columns' widths added up.
    static MultiViewLayout compute(QSize inner, int optionsBottom, int dataColumnsWidth);
    // The inner width at which compute() gives "Name" and "Alarm(s)" nameColumnWidth pixels each.
    static int innerWidthFor(int nameColumnWidth, int dataColumnsWidth);
};
