#pragma once

#include "CtlArguments.h"
#include "EventTransfer.h"

#include <QTextStream>

class KorvoCtl;
class Program;
class Site;

// The event commands of korvoctl on a connected site, through the program's own event
// transfer: `events download FILE` writes the events-only export text, `events upload FILE
// [--changes]` writes a file's events into the unit, `events show` prints the unit's schedule.
class CtlEventCommands
{
public:
    CtlEventCommands(const CtlArguments &arguments, Program &program, Site &site, KorvoCtl &line, QTextStream &out);

    static bool handles(const QString &command);
    int run();

    // Also the events-only forms of export and import.
    int download(const QString &path);
    int upload(const QString &path, bool changesOnly);

private:
    int show();
    // Runs a transfer to its end; false, having printed what arrived, when it was not whole.
    bool runTransfer(EventTransfer &transfer, const std::function<bool()> &start, const char *countKey);

    const CtlArguments &m_args;
    Program &m_program;
    Site &m_site;
    KorvoCtl &m_line;
    QTextStream &m_out;
};
