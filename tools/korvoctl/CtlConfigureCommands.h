#pragma once

#include "CtlArguments.h"

#include <QTextStream>

class KorvoCtl;
class Program;
class Site;

// The configuring commands of korvoctl on a connected site: an access code written into the
// unit (`codes set`) and a meter calibration (`calibrate`), through the same rules and queue
// records as the program's dialogs.
class CtlConfigureCommands
{
public:
    CtlConfigureCommands(const CtlArguments &arguments, Program &program, Site &site, KorvoCtl &line, QTextStream &out);

    static bool handles(const QString &command);
    int run();

private:
    int codes();
    int calibrate();

    const CtlArguments &m_args;
    Program &m_program;
    Site &m_site;
    KorvoCtl &m_line;
    QTextStream &m_out;
};
