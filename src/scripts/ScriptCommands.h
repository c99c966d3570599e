#pragma once

#include <QString>
#include <QStringList>

namespace korvo {

// The documented script interface: each command's name, syntax and help, in a fixed order.
// The editor colours, completes and explains with it; the operators window builds calls from it.
// A name beginning with "@" is a global function rather than a member of a site object.
class ScriptCommands
{
public:
    // The table, built once on first use.
    static const ScriptCommands &table();

    int count() const { return m_names.size(); }
    const QString &name(int index) const { return m_names.at(index); }
    const QString &syntax(int index) const { return m_syntax.at(index); }
    const QString &help(int index) const { return m_help.at(index); }
    bool isGlobal(int index) const { return m_names.at(index).startsWith(QLatin1Char('@')); }
    // The name as written in a script: trimmed, without "@".
    QString plainName(int index) const;

    // The entry whose trimmed name equals text (trimmed; case ignored), or "@" + text; -1 for none.
    int indexOf(const QString &text) const;
    // What the syntax balloon shows for a word: name, syntax, ";" when the help tells what it
    // returns, then the help. Empty for a word that names no command.
    QString syntaxText(const QString &word) const;

private:
    ScriptCommands();
    QStringList m_names;
    QStringList m_syntax;
    QStringList m_help;
};

} // namespace korvo
