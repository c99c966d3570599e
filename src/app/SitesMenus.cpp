#include "SitesMenus.h"

#include <QMenu>
#include <array>

namespace {

struct MenuEntry
{
    const char *text;
    bool separatorBefore = false;
};

struct MenuTable
{
    const char *title;
    std::initializer_list<MenuEntry> entries;
};

const std::array<MenuTable, 4> &menuTables()
{
    static const std::array<MenuTable, 4> tables{{
        {"&File",
         {{"&New Workspace"},
          {"&Load Workspace"},
          {"&Save Workspace"},
          {"S&ave Workspace As..."},
          {"&Program Options", true},
          {"Advanced Site Control (Scripting)"},
          {"E&xit", true}}},
        {"&Site",
         {{"&Connect"},
          {"&Disconnect"},
          {"Work Offline"},
          {"Add Site", true},
          {"Delete Site"},
          {"Alarms", true},
          {"Voice Control"},
          {"Event Scheduler"},
          {"Master Phone List"},
          {"Master Email List"},
          {"X10 Control"},
          {"Virtual Meters"},
          {"Multi Viewer"},
          {"C&onfigure...", true},
          {"&Load Sitefile", true},
          {"&Save Sitefile"},
          {"S&ave Sitefile As..."},
          {"Import Sitefile", true},
          {"Export Sitefile"},
          {"Update Firmware", true}}},
        {"&User", {{"&Log In"}, {"Log &Out"}, {"&Manage Users...", true}}},
        {"&Help", {{"About"}}},
    }};
    return tables;
}

} // namespace

SitesMenus::SitesMenus(QWidget *owner) : QObject(owner)
{
    for (const MenuTable &table : menuTables()) {
        auto *menu = new QMenu(QString::fromLatin1(table.title), owner);
        for (const MenuEntry &e : table.entries) {
            const QString text = QString::fromLatin1(e.text);
            if (e.separatorBefore)
                m_separators.insert(text, menu->addSeparator());
            QAction *action = menu->addAction(text);
            connect(action, &QAction::triggered, this, [this, text] { emit commandTriggered(text); });
            m_entries.insert(text, action);
        }
        m_menus << menu;
    }
    m_entries.value(QStringLiteral("Work Offline"))->setCheckable(true);
    m_entries.value(QStringLiteral("&Disconnect"))->setEnabled(false);
}
