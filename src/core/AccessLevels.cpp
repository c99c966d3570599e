/*
 * Converts the access levels 0 to 3 into their names and back, and builds and splits user list
 * entries of the form "name (Level)". Every name lookup goes through isValid, so NotLoggedIn and
 * any other level outside 0..3 get no name.
 */
#include "AccessLevels.h"

#include <array>

namespace AccessLevels {

namespace {
const std::array<const char *, 4> Names = {"Reader", "Controller", "Administrator", "Super Administrator"};
}

bool isValid(int level)
{
    return level >= Reader && level <= SuperAdministrator;
}

bool isControllerOrAbove(int level)
{
    return level >= Controller && level <= SuperAdministrator;
}

bool isAdministrator(int level)
{
    return level == Administrator || level == SuperAdministrator;
}

QString listName(int level)
{
    // Names is indexed by level, so its order must match the constants Reader through
    // SuperAdministrator.
    return isValid(level) ? QString::fromLatin1(Names[std::size_t(level)]) : QString();
}

QString panelName(int level)
{
    return isValid(level) ? listName(level) + QStringLiteral(" Access") : QStringLiteral("Not Logged in");
}

int fromListName(const QString &name)
{
    for (int level = Reader; level <= SuperAdministrator; ++level) {
        if (name == listName(level))
            return level;
    }
    // The match is exact and case-sensitive; "reader" gives -1.
    return -1;
}

QString listEntry(const QString &userName, int level)
{
    return userName + QStringLiteral(" (") + listName(level) + QLatin1Char(')');
}

QString nameOfListEntry(const QString &entry)
{
    const qsizetype open = entry.indexOf(QLatin1Char('('));
    // Both ends are trimmed: "Ann (Reader)" gives "Ann", and an entry with no "(" is returned
    // whole, trimmed.
    return (open < 0 ? entry : entry.left(open)).trimmed();
}

} // namespace AccessLevels
