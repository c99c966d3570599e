#pragma once

#include "CtlArguments.h"

#include <QDateTime>
#include <QTextStream>

class Program;

// korvoctl's reading of the home's readings history, without a unit: `history --sites` lists
// the site labels, one a line; `history LABEL CH [--from T] [--to T] [--bucket S] [--csv]` prints
// a channel's readings (or buckets of S seconds with minimum, maximum and mean), oldest first.
// Times are ISO 8601; without --from the span starts with the oldest reading, without --to it
// ends now.
class CtlHistoryCommands
{
public:
    CtlHistoryCommands(const CtlArguments &arguments, Program &program, QTextStream &out, QTextStream &err);

    static bool handles(const QString &command) { return command == QLatin1String("history"); }
    int run();

private:
    int badArguments(const QString &why);

    const CtlArguments &m_args;
    Program &m_program;
    QTextStream &m_out;
    QTextStream &m_err;
};
