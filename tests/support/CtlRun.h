#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One run of korvoctl (found through the KORVOCTL environment variable, set by CTest): its exit
// status and what it printed. A run that does not end in time has status -1.
struct CtlRun
{
    int status = -1;
    QString out;
    QString err;
};

CtlRun runKorvoctl(const QStringList &args, const QByteArray &input = {}, int timeoutMs = 60000);
