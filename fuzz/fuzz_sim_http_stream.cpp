// Any bytes arriving at the simulated unit's web server over several reads, cut where the first
// two bytes say: the answer is given once, nothing after it is taken, and it is the answer the
// same bytes would get in one read (so how the network splits a request never changes it).

#include "HttpRequestBuffer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Reads of 1 to 16 KiB bytes, their sizes drawn from a generator seeded by the second byte.
    const std::uint32_t longestRead = 1 + std::uint32_t(data[0]) * 64;
    std::uint32_t state = data[1] | 0x100u;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    HttpRequestBuffer buffer;
    HttpRequest streamed;
    std::optional<HttpRequest::Parse> outcome;
    for (qsizetype at = 0; at < bytes.size();) {
        state = state * 1664525u + 1013904223u;
        const qsizetype length = qsizetype(1 + (state >> 8) % longestRead);
        const std::optional<HttpRequest::Parse> now = buffer.add(bytes.mid(at, length), &streamed);
        if (now && outcome)
            std::abort();
        if (now)
            outcome = now;
        at += length;
    }
    if (outcome.has_value() != buffer.answered())
        std::abort();

    HttpRequest whole;
    const HttpRequest::Parse once = HttpRequest::parse(bytes, &whole);
    if (once != outcome.value_or(HttpRequest::Parse::Incomplete))
        std::abort();
    if (once == HttpRequest::Parse::Complete
        && (whole.method != streamed.method || whole.page != streamed.page || whole.query != streamed.query))
        std::abort();
    return 0;
}
