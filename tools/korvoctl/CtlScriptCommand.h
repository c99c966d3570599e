#pragma once

#include "CtlArguments.h"

#include <QTextStream>

class Program;
class Site;

// korvoctl's scripts: `script run FILE` runs a script file's top-level code once in the
// program's own engine, `script eval EXPR` prints one expression's value. With site options the
// site is connected first and is the script's Site1. WScript.Echo prints its arguments on one
// line; an error prints "Error N: description (line L)" on standard error and exits 1.
class CtlScriptCommand
{
public:
    // site: null when the command line names no unit.
    CtlScriptCommand(const CtlArguments &arguments, Program &program, Site *site, QTextStream &out, QTextStream &err);

    static bool handles(const QString &command) { return command == QLatin1String("script"); }
    int run();

private:
    int badArguments(const QString &why);
    bool connectSite();

    const CtlArguments &m_args;
    Program &m_program;
    Site *m_site;
    QTextStream &m_out;
    QTextStream &m_err;
};
