/*
 * Holds the uninstall choice as a "delete all" flag over one check per kind, and turns it into
 * file name patterns. When the flag is set the result is "*"; otherwise it is the patterns of each
 * checked kind, in kind order. Changing the flag either way clears every kind's check.
 */
#include "UninstallOptions.h"

void UninstallOptions::setDeleteAll(bool all)
{
    m_deleteAll = all;
    m_kinds.fill(false);
}

UninstallOptions::BoxState UninstallOptions::state(Kind kind) const
{
    if (m_deleteAll)
        return BoxState::Grayed;
    return m_kinds[size_t(kind)] ? BoxState::Checked : BoxState::Unchecked;
}

void UninstallOptions::setKindChecked(Kind kind, bool checked)
{
    if (!m_deleteAll)
        m_kinds[size_t(kind)] = checked;
}

QStringList UninstallOptions::patterns(Kind kind)
{
    switch (kind) {
    case SiteFiles:
        return {QStringLiteral("*.ste"), QStringLiteral("*.kwo")};
    case WorkspaceFiles:
        return {QStringLiteral("*.kws")};
    case SoundDefinitions:
        return {QStringLiteral("*.vsf")};
    case TextFiles:
        return {QStringLiteral("*.txt"), QStringLiteral("*.html")};
    case Users:
        return {QStringLiteral("*.kus")};
    }
    return {};
}

QStringList UninstallOptions::chosenPatterns() const
{
    if (m_deleteAll)
        return {QStringLiteral("*")};
    QStringList result;
    // With SiteFiles and Users checked the result is *.ste, *.kwo, *.kus.
    for (int k = 0; k < KindCount; ++k) {
        if (m_kinds[size_t(k)])
            result += patterns(Kind(k));
    }
    return result;
}
