#pragma once

#include <QRect>

// Where the alarm window goes on the screen: the whole width of the screen, out of the main
// window's way where the screen leaves room beside it, and never over the main window's menu
// bar and toolbar, so the operator can still reach every command while alarms stand.
struct AlarmWindowPlacement
{
    QRect available;    // the screen's usable area
    QRect mainFrame;    // the main window with its frame; empty when there is none
    QRect mainControls; // the main window's menu bar and toolbar; empty when there is none
    int wantedHeight = 0;
    int minimumHeight = 0;

    // The alarm window's rectangle with its frame (title bar included), inside `available`.
    QRect frame() const;
};
