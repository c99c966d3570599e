/*
 * Lists the toolbar's buttons in order, each tying a site command to a button key, a tooltip text
 * and a flag. Only the Connect command has a button of the two connect commands, which fits the
 * connect button also running Disconnect. The list is built on first call and shared from then on.
 */
#include "ToolbarButtons.h"

#include "Program.h"

namespace ToolbarButtons {

const std::vector<ToolbarButton> &all()
{
    // A function-local static, initialised once on first use. The Exit text joins "Unload " with
    // Program::versionText() at that moment and is not recomputed later.
    static const std::vector<ToolbarButton> buttons = {
        {SiteCommand::NewWorkspace, "new", "New Workspace", true},
        {SiteCommand::LoadWorkspace, "load", "Load Workspace", false},
        {SiteCommand::SaveWorkspace, "save", "Save Workspace", false},
        {SiteCommand::SaveWorkspaceAs, "saveas", "Save Workspace As ...", false},
        {SiteCommand::AddSite, "addsite", "Add New Site", true},
        {SiteCommand::DeleteSite, "removesite", "Remove Current Site", false},
        {SiteCommand::Connect, "connect", "Connect", true},
        {SiteCommand::Alarms, "alarms", "View Alarms", true},
        {SiteCommand::VoiceControl, "vctrl", "Voice Control", true},
        {SiteCommand::EventScheduler, "eventsch", "Event Scheduler", true},
        {SiteCommand::MasterPhoneList, "phonelst", "Master Phone List", true},
        {SiteCommand::MasterEmailList, "emaillst", "Master Email List", false},
        {SiteCommand::Configure, "settings", "Configure Sites", true},
        {SiteCommand::ProgramOptions, "options", "Set Program Options", false},
        {SiteCommand::ManageUsers, "users", "Manage User Accounts", false},
        {SiteCommand::VirtualMeters, "vm", "Virtual Meters", true},
        {SiteCommand::X10Control, "x10", "X10 Control", true},
        {SiteCommand::Scripting, "scripts", "Advanced Site Control", true},
        {SiteCommand::MultiViewer, "multi", "Multi Site Viewer", true},
        {SiteCommand::Exit, "exit", QStringLiteral("Unload ") + Program::versionText(), true},
    };
    return buttons;
}

} // namespace ToolbarButtons
