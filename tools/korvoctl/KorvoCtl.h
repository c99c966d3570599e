#pragma once

#include "CtlArguments.h"

#include <QTextStream>

class Site;

// Runs one korvoctl command against a connected site. Exit status: 0 when the unit answered
// with success, 1 when it refused or did not answer, 2 for bad arguments.
class KorvoCtl
{
public:
    static constexpr int ExitOk = 0;
    static constexpr int ExitRefused = 1;
    static constexpr int ExitBadArguments = 2;
    // Every request goes out with the code of this level.
    static constexpr int RequestLevel = 3;

    KorvoCtl(const CtlArguments &arguments, Site &site, QTextStream &out, QTextStream &err);

    int run();

private:
    int ping();
    int version();
    int memoryRead(bool serialEeprom);
    int memoryWrite(bool serialEeprom);
    int send();
    int printCode(quint8 code);
    int badArguments(const QString &why);

    const CtlArguments &m_args;
    Site &m_site;
    QTextStream &m_out;
    QTextStream &m_err;
};
