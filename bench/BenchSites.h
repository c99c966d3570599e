#pragma once

#include "Program.h"
#include "SimProcess.h"
#include "modWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

// Many sites polling their own simulators side by side, for the benches that measure what the
// program costs as a whole: the simulators, the waits and the process's CPU time.
namespace BenchSites {

constexpr qint16 PollIntervalMs = 500;

inline qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct CpuTimes
{
    double user = 0;
    double sys = 0;
    long maxRssKiB = 0;
    long waits = 0; // voluntary context switches: how often the process slept, waking for each event

    static CpuTimes now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return {double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6,
                double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6, usage.ru_maxrss,
                usage.ru_nvcsw};
    }
};

inline void runEventLoop(int ms)
{
    // A counted wait: once its time is up no exchange starts on top of it, so it returns even
    // while thirty sites keep exchanging.
    modWait::Wait(ms);
}

template<typename Pred>
bool waitFor(Pred done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        runEventLoop(20);
    return done();
}

// Starts one lively simulator per site, each with `expansions` expansion chassis, and aims site i
// of the program at the i-th one (COM i+1, polled every 500 ms as the Master level). The demo's
// waves on the first channels and walks on the others move every 250 ms, so that nearly every
// poll brings new readings; `baud` paces the line like a real one (0: no pacing). False, said on
// standard error, when a simulator did not start.
inline bool startSims(Program &program, const QString &home, int count, int expansions, int baud,
                      std::vector<std::unique_ptr<SimProcess>> &sims)
{
    if (qEnvironmentVariableIsEmpty("KORVO_SIM"))
        qputenv("KORVO_SIM", QByteArray(KORVO_SIM_PATH));
    program.resizeSiteTables(count);
    QDir().mkpath(program.portMapDirectory());
    for (int i = 0; i < count; ++i) {
        auto sim = std::make_unique<SimProcess>();
        QStringList simOptions{QStringLiteral("--home"), home, QStringLiteral("--port"),
                               QString::number(i + 1), QStringLiteral("--expansions"), QString::number(expansions),
                               QStringLiteral("--scenario"), QStringLiteral("demo"), QStringLiteral("--tick"),
                               QStringLiteral("250"), QStringLiteral("--seed"), QString::number(i + 1),
                               QStringLiteral("--quiet")};
        if (baud > 0)
            simOptions << QStringLiteral("--baud") << QString::number(baud);
        if (!sim->start(simOptions)) {
            std::fprintf(stderr, "korvo-sim %d did not start: %s\n", i + 1, qPrintable(sim->output()));
            return false;
        }
        sims.push_back(std::move(sim));
        SiteData &site = program.siteData(i);
        site.record.Ser.PortNum = qint16(i + 1);
        site.record.Ser.UpInt = PollIntervalMs;
        site.eeprom.SERIALPW[3] = QString::fromLatin1(QByteArray("40617395").toBase64());
    }
    return true;
}

} // namespace BenchSites
