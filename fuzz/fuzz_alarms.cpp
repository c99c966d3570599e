// A unit's alarm answers: a stack text, the active-alarm bitmaps and the web server's page with
// its alarm elements. Nothing may crash, and what is read must hold what the readers promise.

#include "AlarmStack.h"
#include "WebMetersPage.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(const AlarmStack &stack, qsizetype textSize)
{
    if (stack.entries.isEmpty() || stack.count != qMin<qsizetype>(textSize / 3, 32767)
        || stack.entries.size() > std::max<qsizetype>(1, stack.count))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(AlarmStack::parse(bytes), bytes.size());
    ActiveAlarms::fromBitmaps(bytes);

    WebMetersPage page;
    page.load(bytes);
    const WebAlarmList list = WebAlarmList::fromPage(page);
    if (list.text.size() % 3 != 0 || (!list.error.isEmpty() && !list.text.isEmpty()))
        std::abort();
    check(AlarmStack::parse(list.text), list.text.size());
    return 0;
}
