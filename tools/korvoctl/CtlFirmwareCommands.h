#pragma once

#include "CtlArguments.h"

#include <QTextStream>

class Program;
class Site;

// korvoctl's firmware commands, through the program's own updater:
//   firmware flash FILE.kff [--recovery] [--keep-config]   one "step=value" line per step, ending
//                                                          "flashed=X.Y" (and the configuration steps)
//   firmware encode FILE.hex --version X.Y --to FILE.kff   "encoded=X.Y"
//   firmware info FILE.kff                                 "version=X.Y records=N bytes=M"
// Naming the command is the operator's yes: the version is not asked about, and a unit that runs
// the same or a newer version is flashed all the same. Any other question is answered No.
class CtlFirmwareCommands
{
public:
    // portMap: where the port number of the command line leads (korvoctl's private map for --device).
    CtlFirmwareCommands(const CtlArguments &arguments, Program &program, Site &site, const QString &portMap,
                        QTextStream &out, QTextStream &err);

    static bool handles(const QString &command) { return command == QLatin1String("firmware"); }
    int run();

private:
    int flash();
    int encode();
    int info();
    int badArguments();

    const CtlArguments &m_args;
    Program &m_program;
    Site &m_site;
    QString m_portMap;
    QTextStream &m_out;
    QTextStream &m_err;
};
