// The site label word (76 pages, the largest) uploaded to korvo-sim paced like a serial line,
// compared with the time its bytes need on a real line at that speed: per page the request
// frame, its answer, the page's raw bytes and the unit's confirmation. The 6 s stereo source is
// converted by sox before the clock starts (its time is printed beside); the timed run converts
// a file already in the unit's format, two short sox runs, and sends it.
//
// usage: bench_voice_upload [BAUD]   (korvo-sim from $KORVO_SIM or the build tree; sox on PATH)

#include "BenchSim.h"
#include "Clock.h"
#include "Dialogs.h"
#include "KorvoCommands.h"
#include "LinkPacket.h"
#include "Program.h"
#include "SimProcess.h"
#include "Site.h"
#include "SoundConverter.h"
#include "VoicePackets.h"
#include "VoiceTransfer.h"
#include "VoiceWords.h"
#include "modWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QByteArray Code("40617395\0", 9);

double lineMs(qint64 bytes, int baud)
{
    return double(bytes) * 10.0 * 1000.0 / baud;
}

// Bytes the unit sends for one page: the answer to the command and the page's confirmation.
qint64 answerBytes()
{
    return LinkPacket::encode("k").size() + LinkPacket::encode("ky").size();
}

// Bytes on the line for one page, both ways.
qint64 pageBytes(const QueuedCommand &page)
{
    QByteArray params;
    params.append(char(page.lengthValue() >> 8)).append(char(page.lengthValue() & 0xFF));
    params.append(char(page.addressValue() >> 8)).append(char(page.addressValue() & 0xFF));
    return LinkPacket::encode(Code + char(KorvoCmd::WriteVoiceData) + params).size() + page.lengthValue()
           + answerBytes();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int baud = argc > 1 ? std::max(300, atoi(argv[1])) : 38400;

    QTemporaryDir home;
    const int word = 143;
    const QString wav = home.filePath(QStringLiteral("site label.wav"));
    if (QProcess::execute(QStringLiteral("sox"), {"-n", "-r", "22050", "-c", "2", wav, "synth", "6", "sine", "440", "vol", "0.5"}) != 0) {
        std::fprintf(stderr, "sox could not make the sound\n");
        return 1;
    }
    SimProcess sim;
    if (!startBenchSim(sim, {"--baud", QString::number(baud), "--tick", "0", "--quiet"}))
        return 1;
    SilentDialogs dialogs;
    SystemClock clock;
    Program program(home.path(), dialogs, clock);
    aimSiteAtSim(program, sim, baud);
    Site site(program, 0);
    if (!connectAsMaster(site))
        return 1;

    // The sound as the transfer will convert it, kept in the unit's format so the timed run
    // converts without resampling.
    QElapsedTimer conversion;
    conversion.start();
    const SoundConverter::Result converted = SoundConverter([](const QString &) {}).convert({wav});
    const double convertMs = double(conversion.nsecsElapsed()) / 1e6;
    const QByteArray sound = converted.raw.left(VoiceWords::placement(word).budget() - 1);
    const QString unitWav = home.filePath(QStringLiteral("unit.wav"));
    QFile raw(home.filePath(QStringLiteral("unit.raw")));
    if (!converted.error.isEmpty() || !raw.open(QIODevice::WriteOnly) || raw.write(sound) != sound.size()) {
        std::fprintf(stderr, "the conversion failed: %s\n", qPrintable(converted.error));
        return 1;
    }
    raw.close();
    QProcess::execute(QStringLiteral("sox"), {"-t", "raw", "-r", "8000", "-e", "unsigned-integer", "-b", "8", "-c", "1",
                                              raw.fileName(), unitWav});

    VoiceTransfer transfer(program, site);
    transfer.setFixedFactor(1.0);
    qint64 bytes = 0;
    for (const QueuedCommand &p : VoicePackets::pages(word, sound))
        bytes += pageBytes(p);
    bool ended = false;
    QObject::connect(&transfer, &VoiceTransfer::finished, [&] { ended = true; });
    QElapsedTimer timer;
    timer.start();
    if (!transfer.record({{word, QStringLiteral("Site Label"), {unitWav}}}))
        return 1;
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const auto &report = transfer.reports().front();
    if (report.confirmed != report.pages) {
        std::fprintf(stderr, "the unit confirmed %d of %d pages\n", report.confirmed, report.pages);
        return 1;
    }
    std::printf("voice upload: word %d, %d pages, %d sample bytes, %lld bytes on the line, %.0f ms (line rate %.0f ms) "
                "at %d baud: ratio %.3f\n",
                word, report.pages, report.bytes, static_cast<long long>(bytes), ms, lineMs(bytes, baud), baud,
                ms / lineMs(bytes, baud));
    // The simulator paces what it sends, not what it reads: the page bytes cross the
    // pseudo-terminal at once, so the time holds little line time of the upload direction.
    const qint64 answers = qint64(report.pages) * answerBytes();
    std::printf("the simulator paces only its own %lld answer bytes (line rate %.0f ms): ratio to them %.3f\n",
                static_cast<long long>(answers), lineMs(answers, baud), ms / lineMs(answers, baud));
    std::printf("converting the 6 s stereo source with sox took %.0f ms beforehand\n", convertMs);
    std::printf("ratio %.3f\n", ms / lineMs(bytes, baud));
    return 0;
}
