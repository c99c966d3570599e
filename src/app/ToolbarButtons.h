#pragma once

#include <QString>
#include <vector>

// The buttons of the main toolbar, left to right. Each runs the command of the sites window's
// menu entry of the same text, with the same checks.
struct ToolbarButton
{
    QString key;
    QString image;
    QString tooltip; // also the button's description
    bool separatorBefore = false;
    QString command;
};

namespace ToolbarButtons {

inline constexpr const char *ConnectKey = "condiscon";

const std::vector<ToolbarButton> &all();

// The command the connect button runs while it shows `image` ("connect" or "disconnect").
QString connectCommandFor(const QString &image);

} // namespace ToolbarButtons
