#pragma once

#include <QString>

// A window's place as the workspace file keeps it: position and size in twips and the window
// state (0 normal, 1 minimized, 2 maximized).
struct WindowPlacement
{
    enum State { Normal = 0, Minimized = 1, Maximized = 2 };

    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    int state = Normal;

    bool operator==(const WindowPlacement &) const = default;

    // "Left|Top|Width|Height|WindowState".
    QString toText() const;
    // Reads "Left|Top|Width|Height|WindowState" for a window of the given screen size: a
    // missing, zero or unreadable position becomes one tenth of the screen, such a size eight
    // tenths, and a minimized state becomes normal; an empty text gives all of these. False when
    // the text has fewer than four parts.
    static bool fromText(const QString &text, double screenWidth, double screenHeight, WindowPlacement &placement);

    // A coordinate as the text of a single-precision number.
    static QString numberText(double value);
};
