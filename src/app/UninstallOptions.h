#pragma once

#include <QStringList>
#include <array>

// What the uninstall removes from the data folder: everything, or chosen kinds of user files.
// While "everything" is chosen the single kinds are shown grayed and cannot be changed.
class UninstallOptions
{
public:
    enum Kind { SiteFiles, WorkspaceFiles, SoundDefinitions, TextFiles, Users };
    static constexpr int KindCount = 5;
    enum class BoxState { Unchecked, Checked, Grayed };

    bool deleteAll() const { return m_deleteAll; }
    // Choosing "everything" grays the kinds; leaving it clears them for a choice of their own.
    void setDeleteAll(bool all);

    BoxState state(Kind kind) const;
    bool isKindEnabled() const { return !m_deleteAll; }
    // Ignored while everything is chosen.
    void setKindChecked(Kind kind, bool checked);

    // File name patterns of one kind, matched without regard to case.
    static QStringList patterns(Kind kind);
    // The patterns of every file to delete; "*" when everything is chosen.
    QStringList chosenPatterns() const;

private:
    bool m_deleteAll = true;
    std::array<bool, KindCount> m_kinds{};
};
