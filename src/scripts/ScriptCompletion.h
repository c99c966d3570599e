#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace korvo {

// The rules of the editor's command list and syntax tips, on one line of text and the caret's
// column in it.
class ScriptCompletion
{
public:
    // Site labels are the names of the site objects a script sees.
    explicit ScriptCompletion(QStringList siteNames);

    // The command list's entries: every site member of the command table, sorted, names trimmed.
    static QStringList commandListEntries();

    // Inside a string (an odd number of double quotes before the caret) or a comment (an
    // apostrophe outside strings before the caret), typing completes nothing.
    static bool inStringOrComment(const QString &line, int column);

    // The character just typed is a "." after a word that is a site label: drop the list.
    bool dotAfterSiteLabel(const QString &line, int column) const;

    // While the list is shown: the part of a member name typed so far after "label.", or
    // nullopt when the caret has left such a place (the list then goes).
    std::optional<QString> partialMember(const QString &line, int column) const;

    // The entry to select for what has been typed: the first that begins with it (case
    // ignored), the first entry for nothing typed, -1 for no match.
    static int entryFor(const QStringList &entries, const QString &partial);

    // The word at the caret as a command: the space-separated word holding the caret, cut at its
    // first "(", and after its first "." when it has one.
    static QString partialCommand(const QString &line, int column);

    // What inserting a command from the list does to the line: replace `length` characters from
    // `start` (both within the line) by `text`.
    struct Replacement
    {
        int start = 0;
        int length = 0;
        QString text;
        bool operator==(const Replacement &) const = default;
    };
    // From just after the last "." before the caret, as many characters as the partial command
    // has are replaced by the command's name; a command whose syntax opens with "(" brings its
    // own "(", which takes the place of a "(" already after the replaced characters.
    static Replacement insertion(const QString &line, int column, const QString &command);

private:
    bool isSiteLabel(const QString &word) const;
    QStringList m_siteNames;
};

} // namespace korvo
