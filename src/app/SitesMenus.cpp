/*
 * Builds the sites window's four menus from one static table of commands. Each entry becomes a
 * QAction whose trigger emits commandTriggered with that command. Actions are stored by command,
 * and each separator is stored under the entry right below it, so rights and state can later be
 * applied by command alone. After building, Work Offline becomes a toggle and Disconnect starts
 * disabled.
 */
#include "SitesMenus.h"

#include <QKeySequence>
#include <QMenu>
#include <array>

namespace {

struct MenuEntry
{
    SiteCommand command;
    // True puts a separator above this entry, stored under this entry's command.
    bool separatorBefore = false;
    // The desktop's own key for the command, where it has one.
    QKeySequence::StandardKey key = QKeySequence::UnknownKey;
};

struct MenuTable
{
    const char *title;
    std::initializer_list<MenuEntry> entries;
};

// Built once on first call and kept for the program's life. Table order is menu order and entry
// order is item order. Each command appears once, because a second occurrence would replace the
// first action in the command maps.
const std::array<MenuTable, 4> &menuTables()
{
    static const std::array<MenuTable, 4> tables{{
        {"&File",
         {{SiteCommand::NewWorkspace, false, QKeySequence::New},
          {SiteCommand::LoadWorkspace, false, QKeySequence::Open},
          {SiteCommand::SaveWorkspace, false, QKeySequence::Save},
          {SiteCommand::SaveWorkspaceAs, false, QKeySequence::SaveAs},
          {SiteCommand::ProgramOptions, true},
          {SiteCommand::Scripting},
          {SiteCommand::Exit, true, QKeySequence::Quit}}},
        {"&Site",
         {{SiteCommand::Connect},
          {SiteCommand::Disconnect},
          {SiteCommand::WorkOffline},
          {SiteCommand::AddSite, true},
          {SiteCommand::DeleteSite},
          {SiteCommand::Alarms, true},
          {SiteCommand::VoiceControl},
          {SiteCommand::EventScheduler},
          {SiteCommand::MasterPhoneList},
          {SiteCommand::MasterEmailList},
          {SiteCommand::X10Control},
          {SiteCommand::VirtualMeters},
          {SiteCommand::MultiViewer},
          {SiteCommand::Trends},
          {SiteCommand::AuditTrail},
          {SiteCommand::Configure, true},
          {SiteCommand::LoadSiteFile, true},
          {SiteCommand::SaveSiteFile},
          {SiteCommand::SaveSiteFileAs},
          {SiteCommand::ImportSiteFile, true},
          {SiteCommand::ExportSiteFile},
          {SiteCommand::UpdateFirmware, true}}},
        {"&User", {{SiteCommand::LogIn}, {SiteCommand::LogOut}, {SiteCommand::ManageUsers, true}}},
        {"&Help", {{SiteCommand::About, false, QKeySequence::HelpContents}}},
    }};
    return tables;
}

} // namespace

SitesMenus::SitesMenus(QWidget *owner) : QObject(owner)
{
    for (const MenuTable &table : menuTables()) {
        // The menus are parented to the owner widget, so they live and die with it rather than
        // with this object.
        auto *menu = new QMenu(QString::fromLatin1(table.title), owner);
        for (const MenuEntry &e : table.entries) {
            const SiteCommand command = e.command;
            if (e.separatorBefore)
                m_separators.insert(command, menu->addSeparator());
            QAction *action = menu->addAction(SiteCommands::caption(command));
            if (e.key != QKeySequence::UnknownKey)
                action->setShortcuts(e.key);
            // The command is captured by value, so each action emits its own command and not the
            // loop's last one.
            connect(action, &QAction::triggered, this, [this, command] { emit commandTriggered(command); });
            m_entries.insert(command, action);
        }
        m_menus << menu;
    }
    // Both commands are in the table, so value() finds an action here rather than a null default.
    m_entries.value(SiteCommand::WorkOffline)->setCheckable(true);
    m_entries.value(SiteCommand::Disconnect)->setEnabled(false);
}
