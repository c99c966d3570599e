#pragma once

#include "CtlArguments.h"

#include <QTextStream>

class Site;

// The line commands of korvoctl: single requests framed on an open serial line. Exit status:
// 0 when the unit answered with success, 1 when it refused or did not answer, 2 for bad arguments
// and for a command the link cannot carry.
class KorvoCtl
{
public:
    static constexpr int ExitOk = 0;
    static constexpr int ExitRefused = 1;
    static constexpr int ExitBadArguments = 2;
    static constexpr int ExitNotOnThisLink = 2;

    KorvoCtl(const CtlArguments &arguments, Site &site, QTextStream &out, QTextStream &err);

    // True for the commands this class runs.
    static bool handles(const QString &command);
    int run();

    int badArguments(const QString &why);
    static int badArguments(QTextStream &err, const QString &why);
    // Prints code=<result code>; a failure is also said in words on standard error.
    int printCode(quint8 code);
    // Says why on standard error; the exit status of a refusal.
    int fail(const QString &why);
    // The exit status of a unit's answer, with the failure in words on standard error.
    int reportResult(quint8 code);

private:
    int ping();
    int version();
    int memoryRead(bool serialEeprom);
    int memoryWrite(bool serialEeprom);
    int send();

    const CtlArguments &m_args;
    Site &m_site;
    QTextStream &m_out;
    QTextStream &m_err;
};
