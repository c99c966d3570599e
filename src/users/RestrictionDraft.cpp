/*
 * Keeps one user's restriction text apart from the site until save() writes it back, matching the
 * user by name regardless of case.
 */
#include "RestrictionDraft.h"

#include "SiteRecord.h"
#include "UserRestrictions.h"

namespace {
SiteRecord::UserRestriction *pairOf(SiteRecord &site, const QString &userName)
{
    for (SiteRecord::UserRestriction &pair : site.UserRestrictions) {
        if (pair.UserName.compare(userName, Qt::CaseInsensitive) == 0)
            return &pair;
    }
    return nullptr;
}
} // namespace

void RestrictionDraft::open(SiteRecord &site, const QString &userName)
{
    m_userName = userName;
    const int index = UserRestrictions::UserRestIndex(userName, site);
    // A user without a pair starts from the text of a default-constructed pair.
    m_text = index < 0 ? SiteRecord::UserRestriction{}.Restrictions : site.UserRestrictions[index].Restrictions;
}

void RestrictionDraft::set(int index, bool allowed)
{
    // Indexes outside the text are ignored, and so are channel numbers below 1.
    if (index >= 0 && index < m_text.size())
        m_text[index] = allowed ? QLatin1Char('1') : QLatin1Char('0');
}

void RestrictionDraft::save(SiteRecord &site) const
{
    // A draft that was never opened has no user and writes nothing.
    if (m_userName.isEmpty())
        return;
    if (SiteRecord::UserRestriction *pair = pairOf(site, m_userName))
        pair->Restrictions = m_text;
    else
        site.UserRestrictions.append({m_userName, m_text});
}
