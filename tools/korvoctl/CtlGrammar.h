#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What each korvoctl command takes, in one table: the forms that `korvoctl COMMAND --help` shows
// and the checks made before anything is opened or connected. A form is a list of words:
//   "verify"                 a literal word
//   "raise|lower"            one of these words
//   "CH:channel"             a value; the part after the colon names its check (none: any text)
//   "[HEX:body]"             an optional last value
//   "FILE..."                a last value given once or more
//   "--mode changes|all"     an option of the command with its value ("[--csv]": optional, a flag)
namespace CtlGrammar {

using Options = QList<QPair<QString, QString>>; // name and value ("" for a flag), as given

struct Checked
{
    QString error;         // empty when the words fit one of the command's forms
    QStringList arguments; // the positional words, then the options in the order of the form
};

bool isCommand(const QString &command);
// Whether an option after the command is one of the command's own; any other is a global one.
bool ownsOption(const QString &command, const QString &option);
bool optionTakesValue(const QString &command, const QString &option);
Checked check(const QString &command, const QStringList &positionals, const Options &options);

// The forms of one command, as `korvoctl COMMAND --help` prints them.
QString commandHelp(const QString &command);
// Every command with its forms, for `korvoctl --help`.
QString commandsHelp();

} // namespace CtlGrammar
