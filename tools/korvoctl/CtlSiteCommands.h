#pragma once

#include "CtlArguments.h"
#include "RelayOperation.h"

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
    int x10();
    int clock();
    int special();
    int logDownload(bool errorLog);
    int reboot();
    int baud();
    int dumpConfig();

    // One press of a relay button of the site panel, and its release, through the panel's own
    // operation: queued unit commands on a line, control requests on the web server.
    class RelayButtonPress
    {
    public:
        RelayButtonPress(CtlSiteCommands &commands, int channel, bool raise);
        // latchState: RelayOperation::Momentary, or the latched relay's shown state.
        bool down(int latchState);
        bool downForPulse();
        bool up();
        bool upAfterEarlierPress();
        // Prints the result code of the last step and returns the exit status.
        int result();

    private:
        bool settle(bool sent);

        CtlSiteCommands &m_commands;
        RelayOperation m_operation;
        int m_channel;
        int m_button;
        quint8 m_code = 0;
    };

    bool overWebServer() const;

    void printGroup(int group);

    const CtlArguments &m_args;
    Program &m_program;
    Site &m_site;
    KorvoCtl &m_line;
    QTextStream &m_out;
};
