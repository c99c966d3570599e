/*
 * Maps each SiteCommand to its menu caption and toolbar key through one constant table indexed by
 * the command's value. A compile-time check proves the table lists every id from the first to
 * About, each at its own index, so the lookups need no search and no range check.
 */
#include "SiteCommand.h"

#include <array>

namespace {

// One table row: the caption keeps its & mnemonic marker, and toolbarKey is null for a command
// with no toolbar button.
struct CommandNames
{
    SiteCommand command;
    const char *caption;
    const char *toolbarKey;
};

// A new command must be added here at the position of its id, or the static_assert below fails.
constexpr std::array Names{
    CommandNames{SiteCommand::NewWorkspace, "&New Workspace", "new"},
    CommandNames{SiteCommand::LoadWorkspace, "&Load Workspace", "load"},
    CommandNames{SiteCommand::SaveWorkspace, "&Save Workspace", "save"},
    CommandNames{SiteCommand::SaveWorkspaceAs, "S&ave Workspace As...", "saveas"},
    CommandNames{SiteCommand::ProgramOptions, "&Program Options", "options"},
    CommandNames{SiteCommand::Scripting, "Advanced Site Control (Scripting)", "scripts"},
    CommandNames{SiteCommand::Exit, "E&xit", "exit"},
    CommandNames{SiteCommand::Connect, "&Connect", "condiscon"},
    CommandNames{SiteCommand::Disconnect, "&Disconnect", nullptr},
    CommandNames{SiteCommand::WorkOffline, "Work Offline", nullptr},
    CommandNames{SiteCommand::AddSite, "Add Site", "addsite"},
    CommandNames{SiteCommand::DeleteSite, "Delete Site", "removesite"},
    CommandNames{SiteCommand::Alarms, "Alarms", "alarms"},
    CommandNames{SiteCommand::VoiceControl, "Voice Control", "vctrl"},
    CommandNames{SiteCommand::EventScheduler, "Event Scheduler", "events"},
    CommandNames{SiteCommand::MasterPhoneList, "Master Phone List", "phonelist"},
    CommandNames{SiteCommand::MasterEmailList, "Master Email List", "emaillist"},
    CommandNames{SiteCommand::X10Control, "X10 Control", "x10"},
    CommandNames{SiteCommand::VirtualMeters, "Virtual Meters", "vm"},
    CommandNames{SiteCommand::MultiViewer, "Multi Viewer", "multi"},
    CommandNames{SiteCommand::Trends, "Trends...", nullptr},
    CommandNames{SiteCommand::AuditTrail, "Audit Trail", nullptr},
    CommandNames{SiteCommand::Configure, "C&onfigure...", "configuration"},
    CommandNames{SiteCommand::LoadSiteFile, "&Load Sitefile", nullptr},
    CommandNames{SiteCommand::SaveSiteFile, "&Save Sitefile", nullptr},
    CommandNames{SiteCommand::SaveSiteFileAs, "S&ave Sitefile As...", nullptr},
    CommandNames{SiteCommand::ImportSiteFile, "Import Sitefile", nullptr},
    CommandNames{SiteCommand::ExportSiteFile, "Export Sitefile", nullptr},
    CommandNames{SiteCommand::UpdateFirmware, "Update Firmware", nullptr},
    CommandNames{SiteCommand::LogIn, "&Log In", nullptr},
    CommandNames{SiteCommand::LogOut, "Log &Out", nullptr},
    CommandNames{SiteCommand::ManageUsers, "&Manage Users...", "userConfig"},
    CommandNames{SiteCommand::About, "About", nullptr},
};

// The table is in the order of the ids, so an id is its own row number.
constexpr bool inIdOrder()
{
    // Checked at compile time: row i must hold the command whose value is i.
    for (size_t i = 0; i < Names.size(); ++i) {
        if (size_t(Names[i].command) != i)
            return false;
    }
    return true;
}
// Fails the build if a row is missing, out of order, or the table does not end with About.
static_assert(inIdOrder() && Names.size() == size_t(SiteCommand::About) + 1);

} // namespace

namespace SiteCommands {

QString caption(SiteCommand command)
{
    // Direct indexing relies on the static_assert above; a value outside the enum would read past
    // the table.
    return QString::fromLatin1(Names[size_t(command)].caption);
}

QString toolbarKey(SiteCommand command)
{
    const char *key = Names[size_t(command)].toolbarKey;
    // A command without a toolbar button gives a null QString.
    return key ? QString::fromLatin1(key) : QString();
}

} // namespace SiteCommands
