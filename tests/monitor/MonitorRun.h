#pragma once

#include "MonitorHome.h"

#include <QProcess>

// One run of korvo-monitor to its end: its exit status (-1 when it crashed or did not end within
// a minute) and what it printed.
struct MonitorRun
{
    int status = -1;
    QString out;
    QString err;

    static MonitorRun of(const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(MonitorHome::monitorProgram(), arguments);
        MonitorRun run;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return run;
        }
        run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        run.err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }
};
