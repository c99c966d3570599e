#pragma once

// Where the message log and the script status list sit in the panel above the status bar.
// All sizes are in twips.
struct LogPanelLayout
{
    static constexpr int PanelHeight = 930;
    static constexpr int ScriptsListWidth = 3060;

    int logWidth = 0;
    int messageColumnWidth = 0;
    int scriptsListLeft = 0;

    // innerWidth: the main window's inner width; the remaining arguments describe the log list.
    static LogPanelLayout compute(int innerWidth, int logLeft, int timeColumnWidth, int sourceColumnWidth);
};
