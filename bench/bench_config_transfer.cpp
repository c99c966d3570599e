// A whole configuration downloaded from and uploaded ("Upload Everything") to a Korvo with three
// chassis on korvo-sim, paced like a serial line, each compared with the time the request and
// answer frames of its exchanges need on a real line at that speed.
//
// The simulator paces what it sends, not what it reads: the request bytes of an upload cross
// the pseudo-terminal at once, so its measured time holds little line time of its own.
//
// usage: bench_config_transfer [BAUD]   (korvo-sim from $KORVO_SIM or the build tree)

#include "BenchSim.h"
#include "Clock.h"
#include "ConfigTransfer.h"
#include "Dialogs.h"
#include "IvqSerialComm.h"
#include "KorvoCommands.h"
#include "LinkPacket.h"
#include "Program.h"
#include "SimProcess.h"
#include "Site.h"
#include "modWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QByteArray Code("40617395\0", 9);

// Bytes on the line for one memory exchange, both ways.
qint64 exchangeBytes(quint8 command, int address, const QByteArray &data, bool write)
{
    QByteArray params;
    params.append(char(data.size())).append(char(address & 0xFF)).append(char(address >> 8));
    if (write)
        params += data;
    const QByteArray request = LinkPacket::encode(Code + char(command) + params);
    const QByteArray answer = LinkPacket::encode(QByteArray("k") + (write ? QByteArray() : data));
    return request.size() + answer.size();
}

QByteArray memoryOf(const QJsonObject &dump, const QString &which)
{
    return QByteArray::fromHex(dump.value(which).toString().toLatin1());
}

double lineMs(qint64 bytes, int baud)
{
    return double(bytes) * 10.0 * 1000.0 / baud;
}

// Runs one transfer to its end; the milliseconds it took, or -1.
template <class Start>
double timed(ConfigTransfer &transfer, Start start)
{
    bool ended = false;
    bool whole = false;
    const auto c = QObject::connect(&transfer, &ConfigTransfer::finished, [&](ConfigTransfer::Outcome o) {
        ended = true;
        whole = o == ConfigTransfer::Outcome::Completed;
    });
    QElapsedTimer timer;
    timer.start();
    if (!start())
        return -1;
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(c);
    return whole ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int baud = argc > 1 ? std::max(300, atoi(argv[1])) : 38400;

    SimProcess sim;
    if (!startBenchSim(sim, {"--baud", QString::number(baud), "--expansions", "3", "--tick", "0", "--quiet"}))
        return 1;
    QTemporaryDir home;
    SilentDialogs dialogs;
    SystemClock clock;
    Program program(home.path(), dialogs, clock);
    aimSiteAtSim(program, sim, baud);

    Site site(program, 0);
    if (!connectAsMaster(site))
        return 1;
    ConfigTransfer transfer(program, site);

    const double downMs = timed(transfer, [&] { return transfer.ProcessDownload(TransferMode::Everything); });
    const QJsonObject before = sim.dump();
    const QByteArray ee = memoryOf(before, QStringLiteral("eeprom"));
    const QByteArray see = memoryOf(before, QStringLiteral("seeprom"));
    const TransferScope scope{site.GetHWID(), site.CurExpanNum(), false};
    qint64 downBytes = 0;
    int downItems = 0;
    for (const UnitMemoryMap &map : {scope.eepromMap(), scope.seepromMap()}) {
        const bool serial = map.memory() == UnitMemory::SEEProm;
        for (const MemoryItem &item : map.transferItems()) {
            downBytes += exchangeBytes(serial ? KorvoCmd::SEEPROMRead : KorvoCmd::EEPROMRead, item.address,
                                       (serial ? see : ee).mid(item.address, item.length), false);
            ++downItems;
        }
    }

    sim.console(QStringLiteral("writes clear"));
    const double upMs = timed(transfer, [&] { return transfer.ProcessUpload({TransferMode::Everything, false}); });
    const QJsonObject after = sim.dump();
    qint64 upBytes = 0;
    int upItems = 0;
    int serialWrites = 0;
    for (const QJsonValue &w : after.value(QStringLiteral("writes")).toArray()) {
        const QJsonObject o = w.toObject();
        const bool serial = o.value(QStringLiteral("memory")).toString() == QLatin1String("see");
        const int address = o.value(QStringLiteral("address")).toInt();
        const QByteArray data = memoryOf(after, serial ? QStringLiteral("seeprom") : QStringLiteral("eeprom"))
                                    .mid(address, o.value(QStringLiteral("length")).toInt());
        upBytes += exchangeBytes(serial ? KorvoCmd::SEEPROMWrite : KorvoCmd::EEPROMWrite, address, data, true);
        ++upItems;
        serialWrites += serial ? 1 : 0;
    }
    if (downMs < 0 || upMs < 0) {
        std::fprintf(stderr, "a transfer did not complete\n");
        return 1;
    }

    const double downRatio = downMs / lineMs(downBytes, baud);
    const double upRatio = upMs / lineMs(upBytes, baud);
    std::printf("download: %d items, %lld bytes on the line, %.0f ms (line rate %.0f ms) at %d baud: ratio %.3f\n",
                downItems, static_cast<long long>(downBytes), downMs, lineMs(downBytes, baud), baud, downRatio);
    std::printf("upload everything: %d items, %lld bytes on the line, %.0f ms (line rate %.0f ms): ratio %.3f\n",
                upItems, static_cast<long long>(upBytes), upMs, lineMs(upBytes, baud), upRatio);
    // The exchange waits before every serial-EEPROM write; that much of the upload is not the line's.
    const double pausesMs = double(serialWrites) * Site::SEEPROMWritePauseMs;
    std::printf("of which %d serial-EEPROM writes wait %d ms each before going out: %.0f ms (ratio without them %.3f)\n",
                serialWrites, Site::SEEPROMWritePauseMs, pausesMs, (upMs - pausesMs) / lineMs(upBytes, baud));
    std::printf("ratio %.3f\n", std::max(downRatio, upRatio));
    return 0;
}
