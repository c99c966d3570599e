// The round trip of a 128-byte EEPROM read over a pseudo-terminal against korvo-sim, compared
// with the time the bytes of the exchange need on a real line at the simulator's pace.
//
// usage: bench_eeprom_roundtrip [ROUNDS] [BAUD]   (korvo-sim from $KORVO_SIM or the build tree)

#include "BenchSim.h"
#include "Clock.h"
#include "Dialogs.h"
#include "IvqSerialComm.h"
#include "LinkPacket.h"
#include "Program.h"
#include "SimProcess.h"
#include "Site.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const int baud = argc > 2 ? std::max(300, atoi(argv[2])) : 38400;

    SimProcess sim;
    if (!startBenchSim(sim, {QStringLiteral("--baud"), QString::number(baud)}))
        return 1;

    QTemporaryDir home;
    SilentDialogs dialogs;
    SystemClock clock;
    Program program(home.path(), dialogs, clock);
    aimSiteAtSim(program, sim);

    Site site(program, 0);
    site.serialLink().setPortNum(1);
    site.serialLink().setSettings(QStringLiteral("%1,n,8,1").arg(baud));
    site.serialLink().vqcConnect();

    QElapsedTimer timer;
    timer.start();
    int ok = 0;
    QByteArray data;
    for (int i = 0; i < rounds; ++i) {
        data = site.EEPROMRead(3, 128, Site::addressBytes(0));
        ok += data.size() == 128 ? 1 : 0;
    }
    const double msPerRound = double(timer.nsecsElapsed()) / 1e6 / rounds;

    // The bytes the exchange puts on the line, both ways, ten bit times each.
    const QByteArray request = LinkPacket::encode(QByteArray("40617395\0", 9) + QByteArray::fromHex("4b800000"));
    const QByteArray answer = LinkPacket::encode(QByteArray("k") + data);
    const double lineMs = double(request.size() + answer.size()) * 10.0 * 1000.0 / baud;

    std::printf("eeprom read 128 bytes: %d/%d ok, %.2f ms per round trip at %d baud\n", ok, rounds, msPerRound, baud);
    std::printf("line-rate time of the %lld bytes exchanged: %.2f ms; ratio %.2f\n",
                static_cast<long long>(request.size() + answer.size()), lineMs, msPerRound / lineMs);
    return ok == rounds ? 0 : 1;
}
