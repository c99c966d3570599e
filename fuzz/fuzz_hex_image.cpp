// Any bytes as a firmware image: the check must neither crash nor pass an image whose packets
// the loader could not take whole. Every packet of a passed image sums to 0 modulo 256, a flash
// block carries exactly 64 data bytes, a fuse packet one, and the one closing packet comes last.

#include "HexImage.h"
#include "LoaderPlan.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto rows = HexImage::parse(input, error);
    if (!rows) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    const auto packets = LoaderPlan::build(*rows, 93, error);
    if (!packets)
        return 0;
    if (packets->empty() || packets->back().kind != LoaderPacket::Kind::Closing)
        std::abort();
    for (size_t i = 0; i < packets->size(); ++i) {
        const LoaderPacket &p = (*packets)[i];
        quint8 sum = 0;
        for (char b : p.bytes)
            sum = quint8(sum + quint8(b));
        const qsizetype expected = p.kind == LoaderPacket::Kind::FlashBlock ? 69
                                   : p.kind == LoaderPacket::Kind::Fuse     ? 6
                                                                            : 5;
        const bool closing = p.kind == LoaderPacket::Kind::Closing;
        if (sum != 0 || p.bytes.size() != expected || closing != (i + 1 == packets->size()))
            std::abort();
    }
    return 0;
}
