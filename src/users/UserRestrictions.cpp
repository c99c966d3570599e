/*
 * Finds a user's restriction pair at a site by a case-insensitive name match and works out the
 * restriction text for each access level. Texts are always Length characters long, with '1'
 * allowing and '0' barring.
 */
#include "UserRestrictions.h"

#include "AccessLevels.h"

namespace UserRestrictions {

namespace {
constexpr int Length = SiteRecord::UserRestriction::Length;

int indexOf(const QString &userName, const SiteRecord &site)
{
    for (qsizetype i = 0; i < site.UserRestrictions.size(); ++i) {
        if (site.UserRestrictions[i].UserName.compare(userName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}
} // namespace

int UserRestIndex(const QString &userName, SiteRecord &site)
{
    // Only an empty list gains an entry; a list that lacks this user is left unchanged and gives
    // -1.
    if (site.UserRestrictions.isEmpty()) {
        SiteRecord::UserRestriction pair;
        pair.UserName = userName;
        site.UserRestrictions.append(pair);
        return 0;
    }
    return indexOf(userName, site);
}

QString effectiveRestriction(int level, const QString &userName, const SiteRecord &site)
{
    if (level == AccessLevels::Administrator || level == AccessLevels::SuperAdministrator)
        return QString(Length, QLatin1Char('1'));
    if (level == AccessLevels::Controller) {
        const int index = indexOf(userName, site);
        // A Controller without a pair of its own is allowed everything.
        if (index < 0)
            return QString(Length, QLatin1Char('1'));
        // A short text from an old file bars nothing it does not mention.
        return site.UserRestrictions[index].Restrictions.leftJustified(Length, QLatin1Char('1'), true);
    }
    return QString(Length, QLatin1Char('0'));
}

} // namespace UserRestrictions
