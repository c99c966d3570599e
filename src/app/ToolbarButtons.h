#pragma once

#include "SiteCommand.h"

#include <QString>
#include <vector>

// The buttons of the main toolbar, left to right. Each runs the sites window's menu command it
// stands for, with the same checks; its key is that command's toolbar key.
struct ToolbarButton
{
    SiteCommand command;
    QString image;
    QString tooltip; // also the button's description
    bool separatorBefore = false;
};

namespace ToolbarButtons {

const std::vector<ToolbarButton> &all();

} // namespace ToolbarButtons
