// Any poll answer from a unit, for both layouts: the parser must never crash, and what it
// accepts must hold the fields it promises.

#include "PollAnswer.h"
#include "UnitKind.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const quint8 hardwareId = data[0] & 1 ? UnitKind::LM6HardwareId : UnitKind::KorvoHardwareId;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const auto answer = PollAnswer::parse(text, hardwareId);
    if (answer && (answer->fieldCount < PollAnswer::MinimumFields || answer->readings.size() != PollAnswer::ChannelsPerGroup))
        std::abort();
    return 0;
}
