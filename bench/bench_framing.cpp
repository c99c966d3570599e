// Framing and unframing throughput of the serial link's frame format.

#include "LinkPacket.h"
#include "ResponseCollector.h"

#include <benchmark/benchmark.h>

namespace {

// Since 37 is odd, any 256 consecutive indices cover every byte value once (i = 7 gives 259 & 0xFF
// = 3).
QByteArray sampleBody(int size)
{
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i)
        body[i] = char((i * 37) & 0xFF); // includes the flag and escape values
    return body;
}

void BM_Frame(benchmark::State &state)
{
    const QByteArray body = sampleBody(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LinkPacket::encode(body));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Unframe(benchmark::State &state)
{
    const QByteArray wire = LinkPacket::encode(sampleBody(int(state.range(0))));
    // A fresh collector for each frame keeps leftover state from the previous run out of the
    // measurement.
    for (auto _ : state) {
        ResponseCollector collector;
        for (char c : wire)
            collector.feed(quint8(c));
        QByteArray body;
        benchmark::DoNotOptimize(LinkPacket::verify(collector.received(), body));
    }
    // Throughput counts body bytes, not the longer escaped wire, so it compares directly with
    // BM_Frame.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_Frame)->Arg(8)->Arg(128)->Arg(1024);
BENCHMARK(BM_Unframe)->Arg(8)->Arg(128)->Arg(1024);
BENCHMARK_MAIN();
