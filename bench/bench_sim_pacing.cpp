// How closely the simulated unit's line keeps to its serial speed: the unit's port sends a block
// paced at BAUD, a reader on the program's end of the pseudo-terminal notes when each byte
// arrives, and the rate it saw is compared with BAUD / 10 bytes per second.
//
// usage: bench_sim_pacing [BYTES] [BAUD]   (defaults 7680 bytes, 38400 baud)

#include "PtyPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::max(100, std::atoi(argv[1])) : 7680;
    const int baud = argc > 2 ? std::max(1200, std::atoi(argv[2])) : 38400;

    PtyPort unit;
    QString error;
    if (!unit.open(&error)) {
        std::fprintf(stderr, "bench_sim_pacing: %s\n", qPrintable(error));
        return 1;
    }
    const int reader = ::open(unit.devicePath().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (reader < 0) {
        std::fprintf(stderr, "bench_sim_pacing: cannot open %s\n", qPrintable(unit.devicePath()));
        return 1;
    }

    QElapsedTimer clock;
    qint64 firstNs = -1;
    qint64 lastNs = 0;
    int received = 0;
    QSocketNotifier notifier(reader, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n <= 0)
            return;
        const qint64 now = clock.nsecsElapsed();
        if (firstNs < 0)
            firstNs = now;
        lastNs = now;
        received += int(n);
        if (received >= total)
            app.quit();
    });
    // Whatever happens, the measurement ends.
    QTimer::singleShot(int(20000 + 2000.0 * total / (baud / 10.0)), &app, &QCoreApplication::quit);

    unit.setPacing(baud);
    clock.start();
    unit.write(QByteArray(total, 'U'));
    app.exec();
    ::close(reader);

    if (received < 2 || lastNs <= firstNs) {
        std::fprintf(stderr, "bench_sim_pacing: only %d bytes arrived\n", received);
        return 1;
    }
    // The first byte goes at once; the rate is that of the bytes after it.
    const double seconds = double(lastNs - firstNs) / 1e9;
    const double rate = (received - 1) / seconds;
    const double nominal = baud / 10.0;
    std::printf("pacing at %d baud: %d bytes in %.3f s = %.1f bytes/s, nominal %.1f, ratio %.4f (%+.2f %%)\n",
                baud, received, seconds, rate, nominal, rate / nominal, (rate / nominal - 1) * 100);
    return 0;
}
