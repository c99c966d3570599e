// A firmware flash into korvo-sim, paced like a serial line: the loader entry, the greeting and
// every flash block, fuse and closing packet with their acknowledgements, compared with the
// time those bytes need on a real line at that speed.
//
// The simulator paces what it sends, not what it reads: the packets cross the pseudo-terminal at
// once, where a real line would take their line time before the loader could answer. The ratio
// therefore puts the line time of the bytes sent on top of the measured time (a serial port
// sends them one after another, and the updater waits for each acknowledgement); the time as
// measured on the pseudo-terminal is printed beside it. A ratio near 1 means the updater adds
// little beyond the line.
//
// usage: bench_firmware_flash [BAUD] [CODE_BYTES]   (korvo-sim from $KORVO_SIM or the build tree)

#include "BenchSim.h"
#include "Clock.h"
#include "Dialogs.h"
#include "FirmwareSession.h"
#include "HexImage.h"
#include "IvqSerialComm.h"
#include "KorvoCommands.h"
#include "LinkPacket.h"
#include "LoaderPlan.h"
#include "Program.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QByteArray record(int address, int type, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(data.size())).append(char(address >> 8)).append(char(address & 0xFF)).append(char(type));
    bytes.append(data);
    bytes.append(char(LoaderPlan::checksum(bytes)));
    return ':' + bytes.toHex().toUpper() + "\r\n";
}

// Program code from 0, the row at 0xFF38, a fuse row and EEPROM data, as a toolchain lays them out.
QByteArray image(int codeBytes)
{
    QByteArray hex;
    for (int at = 0; at < codeBytes; at += 16)
        hex += record(at, 0, QByteArray(std::min(16, codeBytes - at), char(at / 16)));
    hex += record(0xFF38, 0, "\x02\x05");
    hex += record(0, 4, QByteArray("\x00\x30", 2)) + record(0, 0, "\x3f\x1e");
    hex += record(0, 4, QByteArray("\x00\xF0", 2)) + record(0, 0, QByteArray(8, '\x11'));
    return hex + record(0, 1, {});
}

double lineMs(qint64 bytes, int baud)
{
    return double(bytes) * 10.0 * 1000.0 / baud;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int baud = argc > 1 ? std::max(300, atoi(argv[1])) : 38400;
    const int codeBytes = argc > 2 ? std::clamp(atoi(argv[2]), 16, 0xFF00) : 16384;

    SimProcess sim;
    if (!startBenchSim(sim, {"--baud", QString::number(baud), "--tick", "0", "--quiet", "--restart-ms", "300"}))
        return 1;
    QTemporaryDir home;
    SilentDialogs dialogs;
    SystemClock clock;
    Program program(home.path(), dialogs, clock);
    mapSimToCom1(program, sim);

    QString error;
    const auto rows = HexImage::parse(image(codeBytes), error);
    const auto packets = rows ? LoaderPlan::build(*rows, 93, error) : std::nullopt;
    if (!packets) {
        std::fprintf(stderr, "image refused: %s\n", qPrintable(error));
        return 1;
    }
    FirmwareSession session(program);
    session.setPassword(QStringLiteral("40617395"));
    session.link().setSettings(QStringLiteral("%1,n,8,1").arg(baud));
    if (!session.link().testConnect(1)) {
        std::fprintf(stderr, "cannot open the simulator's port\n");
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    const bool flashed = session.DoFWUpload(*rows);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    session.link().vqcDisconnect();
    if (!flashed) {
        std::fprintf(stderr, "the flash did not complete\n");
        return 1;
    }

    const QByteArray enter = LinkPacket::encode(QByteArray("40617395\0", 9) + char(KorvoCmd::EnterFirmwareLoader));
    qint64 sent = enter.size() + 1;                     // the loader request and the greeting
    qint64 received = LinkPacket::encode("k").size() + 2; // its answer and "OK"
    int acknowledged = 0;
    for (const LoaderPacket &p : *packets) {
        sent += p.bytes.size();
        received += p.acknowledged() ? 1 : 0;
        acknowledged += p.acknowledged() ? 1 : 0;
    }
    const qint64 bytes = sent + received;
    const double onLineMs = ms + lineMs(sent, baud);
    std::printf("firmware flash: %d code bytes, %zu packets (%d acknowledged), %lld bytes on the line (%lld sent), "
                "%.0f ms on the pseudo-terminal, %.0f ms with the bytes sent at line speed (line rate %.0f ms) at %d "
                "baud\n",
                codeBytes, packets->size(), acknowledged, static_cast<long long>(bytes), static_cast<long long>(sent),
                ms, onLineMs, lineMs(bytes, baud), baud);
    std::printf("ratio %.3f\n", onLineMs / lineMs(bytes, baud));
    return 0;
}
