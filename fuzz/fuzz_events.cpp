// A unit's event area and typed action texts. Nothing may crash; whatever the unit sends must
// come back as the same bytes when the records are written again, and a typed sequence that
// passes must format to texts that pass again with the same bytes.

#include "EventRecords.h"
#include "EventSteps.h"
#include "UnitMemoryMap.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const UnitMemoryMap map = UnitMemoryMap::LoadSEEPromAddrEvents(data[0] & 1);
    const auto &items = map.items();
    const MemoryItem &item = items[data[1] % items.size()];

    EventList events;
    if (EventRecords::ProcessDownloadedEvents(events, map, bytes, item.address)) {
        const auto again = EventRecords::itemBytes(events, item);
        if (!again || *again != bytes.left(item.length))
            std::abort();
    }
    for (int e = 0; e < EventRecords::Count; ++e)
        (void)EventRecords::showLine(e + 1, events[size_t(e)]);

    const QString typed = QString::fromLatin1(bytes);
    const EventSteps::SequenceCheck check = EventSteps::validateSequence(typed);
    if (check.ok()) {
        const EventSteps::SequenceCheck canonical = EventSteps::validateSequence(EventSteps::formatSequence(typed));
        if (!canonical.ok() || canonical.action != check.action)
            std::abort();
    }
    return 0;
}
