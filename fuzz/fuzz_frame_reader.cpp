// Any bytes from a unit: the frame reader must neither crash nor accept a frame whose checksum
// does not match, and any body the program frames must come back unchanged.

#include "LinkPacket.h"
#include "ResponseCollector.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    // As received from the line.
    ResponseCollector collector;
    for (char c : input) {
        if (collector.feed(std::uint8_t(c)))
            break;
    }
    QByteArray body;
    if (LinkPacket::verify(collector.received(), body)) {
        const int sum = LinkPacket::checksum(body);
        const QByteArray raw = LinkPacket::unescape(collector.received());
        const int field = std::uint8_t(raw.at(raw.size() - 1)) * 256 + std::uint8_t(raw.at(raw.size() - 2));
        if (sum != field)
            std::abort();
    }

    // As sent: the body framed and read back is the same body.
    if (!input.isEmpty() && LinkPacket::checksum(input) <= 0xFFFF) {
        ResponseCollector back;
        for (char c : LinkPacket::encode(input))
            back.feed(std::uint8_t(c));
        QByteArray decoded;
        if (!LinkPacket::verify(back.received(), decoded) || decoded != input)
            std::abort();
    }
    return 0;
}
