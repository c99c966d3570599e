/*
 * Applies the command list's rules to one line and a caret column: which entries the list holds,
 * when typing opens, filters or drops it, and how a chosen command is written into the line. The
 * site labels given at construction decide where a member list applies; the static helpers need
 * only the command table. Words are split at blanks (space or tab) only, so "x=Main.Met" is one
 * word.
 */
#include "ScriptCompletion.h"

#include "ScriptCommands.h"

#include <algorithm>

namespace korvo {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The start of the blank-separated word that ends at column.
int wordStartBefore(const QString &line, int column)
{
    int start = column;
    while (start > 0 && !isBlank(line.at(start - 1)))
        --start;
    return start;
}

bool isIdentifier(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); });
}

} // namespace

ScriptCompletion::ScriptCompletion(QStringList siteNames) : m_siteNames(std::move(siteNames)) {}

QStringList ScriptCompletion::commandListEntries()
{
    const ScriptCommands &commands = ScriptCommands::table();
    QStringList entries;
    // Global "@" functions are left out because they are not members of a site object; the sort
    // ignores case.
    for (int i = 0; i < commands.count(); ++i) {
        if (!commands.isGlobal(i))
            entries << commands.plainName(i);
    }
    std::sort(entries.begin(), entries.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return entries;
}

bool ScriptCompletion::inStringOrComment(const QString &line, int column)
{
    bool inString = false;
    // Only characters before the caret count. An apostrophe inside a string does not start a
    // comment, and a negative column gives false.
    for (int i = 0; i < qMin(column, int(line.size())); ++i) {
        if (line.at(i) == QLatin1Char('"'))
            inString = !inString;
        else if (line.at(i) == QLatin1Char('\'') && !inString)
            return true;
    }
    return inString;
}

bool ScriptCompletion::isSiteLabel(const QString &word) const
{
    return m_siteNames.contains(word, Qt::CaseInsensitive);
}

bool ScriptCompletion::dotAfterSiteLabel(const QString &line, int column) const
{
    if (column < 1 || column > line.size() || line.at(column - 1) != QLatin1Char('.'))
        return false;
    // Traced: for "x = Main." with the caret at 9, the search looks back from the dot at 8 and
    // tests "Main".
    const int start = wordStartBefore(line, column - 1);
    return isSiteLabel(line.mid(start, column - 1 - start));
}

std::optional<QString> ScriptCompletion::partialMember(const QString &line, int column) const
{
    if (column < 0 || column > line.size())
        return std::nullopt;
    const int start = wordStartBefore(line, column);
    const QString word = line.mid(start, column - start);
    const int dot = int(word.indexOf(QLatin1Char('.')));
    // Only the first dot splits the label from the partial. For "Main.Met" the partial is "Met".
    // For "Main." it is empty, which still passes the identifier check, so entryFor selects the
    // first entry.
    if (dot < 0 || !isSiteLabel(word.left(dot)))
        return std::nullopt;
    const QString partial = word.mid(dot + 1);
    if (!isIdentifier(partial))
        return std::nullopt;
    return partial;
}

int ScriptCompletion::entryFor(const QStringList &entries, const QString &partial)
{
    if (entries.isEmpty())
        return -1;
    if (partial.isEmpty())
        return 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).startsWith(partial, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QString ScriptCompletion::partialCommand(const QString &line, int column)
{
    column = qBound(0, column, int(line.size()));
    const int start = wordStartBefore(line, column);
    int end = column;
    // The word runs past the caret to the next blank, so a caret anywhere in "Main.Meter_Get(0)"
    // gives "Meter_Get".
    while (end < line.size() && !isBlank(line.at(end)))
        ++end;
    QString word = line.mid(start, end - start);
    const int paren = int(word.indexOf(QLatin1Char('(')));
    if (paren >= 0)
        word.truncate(paren);
    const int dot = int(word.indexOf(QLatin1Char('.')));
    if (dot >= 0)
        word = word.mid(dot + 1);
    return word;
}

ScriptCompletion::Replacement ScriptCompletion::insertion(const QString &line, int column, const QString &command)
{
    column = qBound(0, column, int(line.size()));
    // The dot is sought across the whole line before the caret, not just within the word; with no
    // dot, start is 0.
    const int dot = column == 0 ? -1 : int(line.lastIndexOf(QLatin1Char('.'), column - 1));
    const int start = dot + 1;
    const int length = qMin(int(partialCommand(line, column).size()), int(line.size()) - start);
    const ScriptCommands &commands = ScriptCommands::table();
    const int index = commands.indexOf(command);
    Replacement replacement{start, length, command.trimmed()};
    if (index >= 0 && commands.syntax(index).startsWith(QLatin1Char('('))) {
        replacement.text += QLatin1Char('(');
        // Traced: "Main.Met(0)" with the caret at 8 and "Meter_GetValue" gives start 5 and length
        // 3, raised to 4, so "Met(" becomes "Meter_GetValue(" and "0)" stays. An unknown command
        // is inserted trimmed, with no "(".
        if (start + length < line.size() && line.at(start + length) == QLatin1Char('('))
            ++replacement.length;
    }
    return replacement;
}

} // namespace korvo
