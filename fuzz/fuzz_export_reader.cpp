// Any bytes as a site export text: the reader must neither crash nor read past a record, and a
// text it accepts in full must also be accepted events-only.

#include "SiteExportReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    SiteData full;
    const bool complete = SiteExportReader(true, false).read(input, full);

    SiteData events;
    if (SiteExportReader(false, true).read(input, events) != complete)
        std::abort();
    return 0;
}
