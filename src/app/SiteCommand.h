#pragma once

#include <QString>

// The commands of the sites window's menus; the toolbar buttons run the same commands. Logic
// names a command by its id: the caption is what the menu shows, the toolbar key the name of
// the button standing for it.
enum class SiteCommand {
    NewWorkspace,
    LoadWorkspace,
    SaveWorkspace,
    SaveWorkspaceAs,
    ProgramOptions,
    Scripting,
    Exit,
    Connect,
    Disconnect,
    WorkOffline,
    AddSite,
    DeleteSite,
    Alarms,
    VoiceControl,
    EventScheduler,
    MasterPhoneList,
    MasterEmailList,
    X10Control,
    VirtualMeters,
    MultiViewer,
    Trends,
    AuditTrail,
    Configure,
    LoadSiteFile,
    SaveSiteFile,
    SaveSiteFileAs,
    ImportSiteFile,
    ExportSiteFile,
    UpdateFirmware,
    LogIn,
    LogOut,
    ManageUsers,
    About,
};

namespace SiteCommands {

// The menu entry's text.
QString caption(SiteCommand command);
// The toolbar button standing for the command; empty where none does. The connect button
// stands for "&Connect" and runs "&Disconnect" while it shows the disconnect picture.
QString toolbarKey(SiteCommand command);

} // namespace SiteCommands
