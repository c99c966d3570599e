/*
 * Turns a user's access level and the kind of link to a site into what the sites window shows and
 * what it runs. forUser walks the entry and separator rule tables and records each outcome in
 * State's maps. mayRun looks a command up in a separate table. The shown and run tables differ for
 * some commands, so an entry can be visible yet do nothing, or the reverse. A command with no rule
 * gets no key in the maps, and mayRun allows it.
 */
#include "SitesWindowRights.h"

#include "AccessLevels.h"

#include <array>

namespace {

// The Direct variants add the need for a direct link to the same level test.
enum class Needs { Controller, Administrator, ControllerDirect, AdministratorDirect };

bool granted(Needs needs, int level, bool directLink)
{
    switch (needs) {
    case Needs::Controller:
        return AccessLevels::isControllerOrAbove(level);
    case Needs::Administrator:
        return AccessLevels::isAdministrator(level);
    case Needs::ControllerDirect:
        return AccessLevels::isControllerOrAbove(level) && directLink;
    case Needs::AdministratorDirect:
        return AccessLevels::isAdministrator(level) && directLink;
    }
    // Reached only for a value outside the enum.
    return false;
}

// Which of a command's menu entry and toolbar button a rule decides.
enum class Shown { Entry, EntryAndButton, Button };

struct EntryRule
{
    SiteCommand command;
    Shown shown;
    Needs needs;
};

// AddSite and DeleteSite each have an Entry rule and a Button rule. These write different maps, so
// neither overwrites the other. For example, a Controller gets entryShown[AddSite] = false but
// buttonEnabled[AddSite] = true.
constexpr std::array EntryRules{
    EntryRule{SiteCommand::SaveSiteFile, Shown::Entry, Needs::Controller},
    EntryRule{SiteCommand::SaveSiteFileAs, Shown::Entry, Needs::Controller},
    EntryRule{SiteCommand::UpdateFirmware, Shown::Entry, Needs::Administrator},
    EntryRule{SiteCommand::ExportSiteFile, Shown::Entry, Needs::Administrator},
    EntryRule{SiteCommand::AddSite, Shown::Entry, Needs::Administrator},
    EntryRule{SiteCommand::DeleteSite, Shown::Entry, Needs::Administrator},
    EntryRule{SiteCommand::VoiceControl, Shown::EntryAndButton, Needs::AdministratorDirect},
    EntryRule{SiteCommand::EventScheduler, Shown::EntryAndButton, Needs::AdministratorDirect},
    EntryRule{SiteCommand::MasterPhoneList, Shown::EntryAndButton, Needs::AdministratorDirect},
    EntryRule{SiteCommand::MasterEmailList, Shown::EntryAndButton, Needs::Administrator},
    EntryRule{SiteCommand::Configure, Shown::EntryAndButton, Needs::Administrator},
    EntryRule{SiteCommand::ProgramOptions, Shown::EntryAndButton, Needs::Administrator},
    EntryRule{SiteCommand::ManageUsers, Shown::EntryAndButton, Needs::Administrator},
    EntryRule{SiteCommand::X10Control, Shown::EntryAndButton, Needs::ControllerDirect},
    EntryRule{SiteCommand::VirtualMeters, Shown::EntryAndButton, Needs::Controller},
    EntryRule{SiteCommand::Scripting, Shown::EntryAndButton, Needs::Administrator},
    EntryRule{SiteCommand::AuditTrail, Shown::Entry, Needs::Administrator},
    // The toolbar's add and remove buttons are enabled for Controllers, though only
    // Administrators may add or remove sites: for a Controller the press does nothing.
    EntryRule{SiteCommand::AddSite, Shown::Button, Needs::Controller},
    EntryRule{SiteCommand::DeleteSite, Shown::Button, Needs::Controller},
};

struct SeparatorRule
{
    // The command under which SitesMenus stores the separator above that entry.
    SiteCommand entryBelow;
    Needs needs;
};

// Separators above entries not listed here get no key in separatorShown.
constexpr std::array SeparatorRules{
    SeparatorRule{SiteCommand::ProgramOptions, Needs::Administrator},
    SeparatorRule{SiteCommand::Alarms, Needs::Administrator},
    SeparatorRule{SiteCommand::Configure, Needs::Administrator},
    SeparatorRule{SiteCommand::UpdateFirmware, Needs::Administrator},
    SeparatorRule{SiteCommand::ManageUsers, Needs::Administrator},
    SeparatorRule{SiteCommand::AddSite, Needs::Controller},
    SeparatorRule{SiteCommand::ImportSiteFile, Needs::Controller},
};

struct CommandRule
{
    SiteCommand command;
    Needs needs;
};

// These can be stricter or looser than the visibility rules. SaveSiteFile is shown to Controllers
// but runs only for Administrators. VoiceControl, EventScheduler and MasterPhoneList need only the
// Administrator level here, with no direct link.
constexpr std::array CommandRules{
    CommandRule{SiteCommand::ProgramOptions, Needs::Administrator},
    CommandRule{SiteCommand::Scripting, Needs::Administrator},
    CommandRule{SiteCommand::AddSite, Needs::Administrator},
    CommandRule{SiteCommand::DeleteSite, Needs::Administrator},
    CommandRule{SiteCommand::VoiceControl, Needs::Administrator},
    CommandRule{SiteCommand::EventScheduler, Needs::Administrator},
    CommandRule{SiteCommand::MasterPhoneList, Needs::Administrator},
    CommandRule{SiteCommand::MasterEmailList, Needs::Administrator},
    CommandRule{SiteCommand::X10Control, Needs::Controller},
    CommandRule{SiteCommand::SaveSiteFile, Needs::Administrator},
    CommandRule{SiteCommand::SaveSiteFileAs, Needs::Administrator},
    CommandRule{SiteCommand::UpdateFirmware, Needs::Administrator},
    CommandRule{SiteCommand::ManageUsers, Needs::Administrator},
    CommandRule{SiteCommand::AuditTrail, Needs::Administrator},
};

} // namespace

SitesWindowRights::State SitesWindowRights::forUser(int level, bool directLink)
{
    State state;
    for (const EntryRule &rule : EntryRules) {
        // Computed once per rule. An Entry rule writes only entryShown, a Button rule only
        // buttonEnabled, and an EntryAndButton rule both. For example, an Administrator on a
        // web-server link gets VoiceControl hidden and its button disabled.
        const bool allowed = granted(rule.needs, level, directLink);
        if (rule.shown != Shown::Button)
            state.entryShown.insert(rule.command, allowed);
        if (rule.shown != Shown::Entry)
            state.buttonEnabled.insert(rule.command, allowed);
    }
    for (const SeparatorRule &rule : SeparatorRules)
        state.separatorShown.insert(rule.entryBelow, granted(rule.needs, level, directLink));
    return state;
}

bool SitesWindowRights::mayRun(SiteCommand command, int level)
{
    for (const CommandRule &rule : CommandRules) {
        if (command == rule.command)
            return granted(rule.needs, level, true);
    }
    // Commands with no rule, such as Connect or About, run for any level.
    return true;
}
