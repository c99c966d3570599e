// Any page from a unit's web server: reading it and turning it into a poll answer must never
// crash, whatever the XML (or non-XML) holds.

#include "PollAnswer.h"
#include "WebMetersPage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    WebMetersPage page;
    page.load(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    page.currentGroup(true);
    page.number(QStringLiteral("gr"));
    const QByteArray answer = page.toPollAnswer("12:00:00 01/01/27");
    PollAnswer::parse(answer.mid(1), 0);
    return 0;
}
