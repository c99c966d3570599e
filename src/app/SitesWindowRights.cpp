#include "SitesWindowRights.h"

#include <array>

namespace {

enum class Needs { Controller, Administrator, ControllerDirect, AdministratorDirect };

bool granted(Needs needs, int level, bool directLink)
{
    switch (needs) {
    case Needs::Controller:
        return SitesWindowRights::isController(level);
    case Needs::Administrator:
        return SitesWindowRights::isAdministrator(level);
    case Needs::ControllerDirect:
        return SitesWindowRights::isController(level) && directLink;
    case Needs::AdministratorDirect:
        return SitesWindowRights::isAdministrator(level) && directLink;
    }
    return false;
}

// An entry and, where one stands for it, its toolbar button.
struct EntryRule
{
    const char *entry;
    const char *button;
    Needs needs;
};

constexpr std::array EntryRules{
    EntryRule{"&Save Sitefile", nullptr, Needs::Controller},
    EntryRule{"S&ave Sitefile As...", nullptr, Needs::Controller},
    EntryRule{"Update Firmware", nullptr, Needs::Administrator},
    EntryRule{"Export Sitefile", nullptr, Needs::Administrator},
    EntryRule{"Add Site", nullptr, Needs::Administrator},
    EntryRule{"Delete Site", nullptr, Needs::Administrator},
    EntryRule{"Voice Control", "vctrl", Needs::AdministratorDirect},
    EntryRule{"Event Scheduler", "events", Needs::AdministratorDirect},
    EntryRule{"Master Phone List", "phonelist", Needs::AdministratorDirect},
    EntryRule{"Master Email List", "emaillist", Needs::Administrator},
    EntryRule{"C&onfigure...", "configuration", Needs::Administrator},
    EntryRule{"&Program Options", "options", Needs::Administrator},
    EntryRule{"&Manage Users...", "userConfig", Needs::Administrator},
    EntryRule{"X10 Control", "x10", Needs::ControllerDirect},
    EntryRule{"Virtual Meters", "vm", Needs::Controller},
    EntryRule{"Advanced Site Control (Scripting)", "scripts", Needs::Administrator},
};

struct SeparatorRule
{
    const char *entryBelow;
    Needs needs;
};

constexpr std::array SeparatorRules{
    SeparatorRule{"&Program Options", Needs::Administrator}, SeparatorRule{"Alarms", Needs::Administrator},
    SeparatorRule{"C&onfigure...", Needs::Administrator},   SeparatorRule{"Update Firmware", Needs::Administrator},
    SeparatorRule{"&Manage Users...", Needs::Administrator}, SeparatorRule{"Add Site", Needs::Controller},
    SeparatorRule{"Import Sitefile", Needs::Controller},
};

// The toolbar's add and remove buttons are enabled for Controllers, though only Administrators
// may add or remove sites: for a Controller the press does nothing.
constexpr std::array ButtonOnlyRules{
    EntryRule{nullptr, "addsite", Needs::Controller},
    EntryRule{nullptr, "removesite", Needs::Controller},
};

struct CommandRule
{
    const char *command;
    Needs needs;
};

constexpr std::array CommandRules{
    CommandRule{"&Program Options", Needs::Administrator},
    CommandRule{"Advanced Site Control (Scripting)", Needs::Administrator},
    CommandRule{"Add Site", Needs::Administrator},
    CommandRule{"Delete Site", Needs::Administrator},
    CommandRule{"Voice Control", Needs::Administrator},
    CommandRule{"Event Scheduler", Needs::Administrator},
    CommandRule{"Master Phone List", Needs::Administrator},
    CommandRule{"Master Email List", Needs::Administrator},
    CommandRule{"X10 Control", Needs::Controller},
    CommandRule{"&Save Sitefile", Needs::Administrator},
    CommandRule{"S&ave Sitefile As...", Needs::Administrator},
    CommandRule{"Update Firmware", Needs::Administrator},
    CommandRule{"&Manage Users...", Needs::Administrator},
};

} // namespace

SitesWindowRights::State SitesWindowRights::forUser(int level, bool directLink)
{
    State state;
    for (const EntryRule &rule : EntryRules) {
        const bool allowed = granted(rule.needs, level, directLink);
        state.entryShown.insert(QString::fromLatin1(rule.entry), allowed);
        if (rule.button)
            state.buttonEnabled.insert(QString::fromLatin1(rule.button), allowed);
    }
    for (const EntryRule &rule : ButtonOnlyRules)
        state.buttonEnabled.insert(QString::fromLatin1(rule.button), granted(rule.needs, level, directLink));
    for (const SeparatorRule &rule : SeparatorRules)
        state.separatorShown.insert(QString::fromLatin1(rule.entryBelow), granted(rule.needs, level, directLink));
    return state;
}

bool SitesWindowRights::mayRun(const QString &command, int level)
{
    for (const CommandRule &rule : CommandRules) {
        if (command == QLatin1String(rule.command))
            return granted(rule.needs, level, true);
    }
    return true;
}
