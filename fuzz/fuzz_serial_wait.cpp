// The serial link's waits fed from a byte script on a pseudo-terminal: one synchronous exchange
// (request, then the answer gathered as bytes arrive), the buffer drained, one exchange begun
// without waiting, and the raw buffer read. Whatever the unit sends and however it paces the
// bytes, nothing may crash, and every wait must end soon after the line falls quiet.
//
// The script: one flag byte (bit 0: the raw read passes on an empty line), then chunks of
// [length][pause][bytes]: each chunk is written after a pause of (pause & 7) ms, as fast as the
// link reads it. Chunks go to
// the synchronous exchange until one whose pause byte has bit 7 set; that one and the rest go
// to the exchange begun without waiting. Bytes and pauses are capped so a run stays short.

#include "LinkPacket.h"
#include "PtyPeer.h"
#include "modWait.h"
#include "vqSerialComm.h"
#include "FuzzApplication.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdint>
#include <cstdlib>

namespace {

// Beyond the largest answer frame the link takes, so that its bound is reached.
constexpr int MaxScriptBytes = 48 * 1024;
constexpr int MaxScriptMs = 24;
constexpr qint16 ResponseMs = 10;
// Far beyond any wait the link may take for a script this short: past it, a wait hangs.
constexpr qint64 HangMs = 3000;

struct Chunk
{
    int atMs;
    QByteArray bytes;
};

struct Script
{
    bool passOnEmpty = false;
    QList<Chunk> exchange;
    QList<Chunk> begun;
};

Script readScript(const std::uint8_t *data, std::size_t size)
{
    Script script;
    if (size == 0)
        return script;
    script.passOnEmpty = data[0] & 1;
    int bytes = 0;
    int at = 0;
    QList<Chunk> *into = &script.exchange;
    for (std::size_t i = 1; i + 1 < size && bytes < MaxScriptBytes;) {
        const int length = std::min({int(data[i]), int(size - i - 2), MaxScriptBytes - bytes});
        const std::uint8_t pause = data[i + 1];
        if (pause & 0x80 && into == &script.exchange) {
            into = &script.begun;
            at = 0;
        }
        at = std::min(at + (pause & 7), MaxScriptMs);
        into->append({at, QByteArray(reinterpret_cast<const char *>(data + i + 2), length)});
        bytes += length;
        i += 2 + std::size_t(length);
    }
    return script;
}

// Writes the chunks from timers as the event loop runs; returns when the last is due.
int play(PtyPeer &peer, const QList<Chunk> &chunks)
{
    int last = 0;
    for (const Chunk &chunk : chunks) {
        QTimer::singleShot(chunk.atMs, &peer, [&peer, bytes = chunk.bytes] { peer.writeAsRead(bytes); });
        last = chunk.atMs;
    }
    return last;
}

void checkQuick(const QElapsedTimer &clock)
{
    if (clock.elapsed() > HangMs)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ensureFuzzApplication();
    static QTemporaryDir ports;
    static PtyPeer peer;
    static vqSerialComm link;
    static const bool open = [] {
        if (!peer.isOpen() || !peer.mapAsPort(ports.path(), 1))
            return false;
        link.setPortMapDirectory(ports.path());
        link.setPortNum(1);
        link.setTimeout(ResponseMs);
        link.vqcConnect();
        return link.isConnected();
    }();
    if (!open)
        std::abort();

    const Script script = readScript(data, size);
    const QByteArray request = QByteArrayLiteral("\x01\x02");

    QElapsedTimer clock;
    clock.start();
    int due = play(peer, script.exchange);
    link.DirectOutput(LinkPacket::encode(request));
    QByteArray answer;
    link.GetResponse(answer);
    checkQuick(clock);
    modWait::Wait(std::max<qint64>(0, due - clock.elapsed()));
    link.ClearBuffer();
    checkQuick(clock);

    clock.restart();
    due = play(peer, script.begun);
    bool done = false;
    if (!link.beginExchange(request, [&done](bool, const QByteArray &) { done = true; }))
        std::abort();
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        checkQuick(clock);
    }
    modWait::Wait(std::max<qint64>(0, due - clock.elapsed()));
    link.GetRawBuffer(script.passOnEmpty);
    checkQuick(clock);
    peer.takeReceived();
    return 0;
}
