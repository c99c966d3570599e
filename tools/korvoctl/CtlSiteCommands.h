#pragma once

#include "CtlArguments.h"

#include <QTextStream>

class KorvoCtl;
class Program;
class Site;

// The site commands of korvoctl: they connect the site as the program does (identifying the
// unit, polling through its queue) and then report what the site sees or does.
class CtlSiteCommands
{
public:
    CtlSiteCommands(const CtlArguments &arguments, Program &program, Site &site, KorvoCtl &line, QTextStream &out);

    int run();

private:
    int identify();
    int poll();
    int watch();
    int relay();
    int latch();
    int clock();
    int special();
    int logDownload(bool errorLog);
    int reboot();
    int baud();
    int dumpConfig();

    // Runs the event loop until the site's queue is empty and no exchange is in progress.
    void drainQueue();
    void printGroup(int group);

    const CtlArguments &m_args;
    Program &m_program;
    Site &m_site;
    KorvoCtl &m_line;
    QTextStream &m_out;
};
