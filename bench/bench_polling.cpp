// Polling against korvo-sim paced like a 38400-baud line: polls per second when the site polls
// as fast as it can, compared with what the line could carry, and the CPU time one site takes
// when it polls every 500 ms.
//
// usage: bench_polling [SECONDS]   (korvo-sim from $KORVO_SIM or the build tree)

#include "BenchSim.h"
#include "Clock.h"
#include "Dialogs.h"
#include "LinkPacket.h"
#include "Program.h"
#include "SimProcess.h"
#include "Site.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Run
{
    int polls = 0;
    double wallSeconds = 0;
    double cpu = 0;
    QByteArray lastAnswer;
};

Run poll(Program &program, qint16 intervalMs, int seconds)
{
    program.siteData(0).record.Ser.UpInt = intervalMs;
    Site site(program, 0);
    site.setAccessLevel(3);
    Run run;
    QObject::connect(&site, &Site::channelsUpdated, [&run] { ++run.polls; });
    if (!site.Connect())
        return run;
    run.polls = 0;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The program's own event loop, which sleeps only until the next event (a test's wait
    // would sleep in steps of 10 ms and make every answer late).
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    run.wallSeconds = wall.nsecsElapsed() / 1e9;
    run.cpu = cpuSeconds() - cpuBefore;
    site.Disconnect();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;

    SimProcess sim;
    if (!startBenchSim(sim, {QStringLiteral("--baud"), QStringLiteral("38400"), QStringLiteral("--tick"), QStringLiteral("0"),
                    QStringLiteral("--quiet")}))
        return 1;
    QTemporaryDir home;
    SilentDialogs dialogs;
    SystemClock clock;
    Program program(home.path(), dialogs, clock);
    aimSiteAtSim(program, sim);

    const Run fast = poll(program, 1, seconds);
    // One poll: the readings of a group (the request frame and a typical 8-channel answer of
    // about 110 bytes) and then its active alarms (the request and four bitmap bytes), ten bit
    // times a byte at 38400 baud.
    const QByteArray code("40617395\0", 9);
    const QByteArray request = LinkPacket::encode(code + QByteArray::fromHex("4100"));
    static const char typical[] = "k50.47,52.84,43.52,40.07,64.53,44.86,47.91,39.51,\x00,\x00\x00,\x00,21:20:13 12/12/26,\x00,\x00\x00";
    const QByteArray answer = LinkPacket::encode(QByteArray(typical, sizeof typical - 1));
    const QByteArray alarmsRequest = LinkPacket::encode(code + QByteArray::fromHex("5000"));
    const QByteArray alarmsAnswer = LinkPacket::encode(QByteArray("k\0\0\0\0", 5));
    const double bytesPerPoll = request.size() + answer.size() + alarmsRequest.size() + alarmsAnswer.size();
    const double lineLimit = 3840.0 / bytesPerPoll;
    const double rate = fast.polls / fast.wallSeconds;
    std::printf("polling as fast as possible: %.1f polls/s; the line could carry %.1f polls/s of %.0f bytes; ratio %.2f\n",
                rate, lineLimit, bytesPerPoll, rate / lineLimit);

    const Run calm = poll(program, 500, seconds);
    std::printf("one site polling every 500 ms: %d polls in %.1f s, CPU %.3f s (%.2f %% of one core)\n", calm.polls,
                calm.wallSeconds, calm.cpu, 100.0 * calm.cpu / calm.wallSeconds);
    return fast.polls > 0 && calm.polls > 0 ? 0 : 1;
}
