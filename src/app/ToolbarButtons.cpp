#include "ToolbarButtons.h"

#include "Program.h"

namespace ToolbarButtons {

const std::vector<ToolbarButton> &all()
{
    static const std::vector<ToolbarButton> buttons = {
        {"new", "new", "New Workspace", true, "&New Workspace"},
        {"load", "load", "Load Workspace", false, "&Load Workspace"},
        {"save", "save", "Save Workspace", false, "&Save Workspace"},
        {"saveas", "saveas", "Save Workspace As ...", false, "S&ave Workspace As..."},
        {"addsite", "addsite", "Add New Site", true, "Add Site"},
        {"removesite", "removesite", "Remove Current Site", false, "Delete Site"},
        {ConnectKey, "connect", "Connect", true, "&Connect"},
        {"alarms", "alarms", "View Alarms", true, "Alarms"},
        {"vctrl", "vctrl", "Voice Control", true, "Voice Control"},
        {"events", "eventsch", "Event Scheduler", true, "Event Scheduler"},
        {"phonelist", "phonelst", "Master Phone List", true, "Master Phone List"},
        {"emaillist", "emaillst", "Master Email List", false, "Master Email List"},
        {"configuration", "settings", "Configure Sites", true, "C&onfigure..."},
        {"options", "options", "Set Program Options", false, "&Program Options"},
        {"userConfig", "users", "Manage User Accounts", false, "&Manage Users..."},
        {"vm", "vm", "Virtual Meters", true, "Virtual Meters"},
        {"x10", "x10", "X10 Control", true, "X10 Control"},
        {"scripts", "scripts", "Advanced Site Control", true, "Advanced Site Control (Scripting)"},
        {"multi", "multi", "Multi Site Viewer", true, "Multi Viewer"},
        {"exit", "exit", QStringLiteral("Unload ") + Program::versionText(), true, "E&xit"},
    };
    return buttons;
}

QString connectCommandFor(const QString &image)
{
    return image == QLatin1String("disconnect") ? QStringLiteral("&Disconnect") : QStringLiteral("&Connect");
}

} // namespace ToolbarButtons
