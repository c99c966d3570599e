#pragma once

#include <QString>
#include <QtGlobal>

// The four access levels of the program's own accounts and the names under which they show.
namespace AccessLevels {

inline constexpr qint16 Reader = 0;
inline constexpr qint16 Controller = 1;
inline constexpr qint16 Administrator = 2;
inline constexpr qint16 SuperAdministrator = 3;
inline constexpr qint16 NotLoggedIn = 255;

bool isValid(int level);
// Controller and above: may operate relays.
bool isControllerOrAbove(int level);
// Administrator or Super Administrator.
bool isAdministrator(int level);

// "Reader" … "Super Administrator"; empty for any other level.
QString listName(int level);
// "Reader Access" … "Super Administrator Access", "Not Logged in" for anything else.
QString panelName(int level);
// The level of a list name, -1 for any other text.
int fromListName(const QString &name);
// A user list entry: the name followed by " (" + level name + ")".
QString listEntry(const QString &userName, int level);
// The name part of a list entry: the text before "(", without trailing blanks.
QString nameOfListEntry(const QString &entry);

} // namespace AccessLevels
