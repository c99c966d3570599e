#pragma once

#include "SiteRecord.h"

#include <QString>

// Relay restrictions of Controller-level users, kept per site as (user name, text) pairs:
// two characters per channel, raise then lower, "1" allowed, "0" barred.
namespace UserRestrictions {

// Position of the user's pair in the site's list, -1 when absent; a site without any list
// gets one with a pair for this user that allows everything, and 0 is returned.
int UserRestIndex(const QString &userName, SiteRecord &site);

// The restriction text that applies to a user of the given level at a site: everything
// allowed from Administrator up, the user's own pair (or everything) for a Controller, and
// everything barred for a Reader or nobody.
QString effectiveRestriction(int level, const QString &userName, const SiteRecord &site);

} // namespace UserRestrictions
