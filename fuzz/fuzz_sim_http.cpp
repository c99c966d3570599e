// Any bytes sent to the simulated unit's web server: the request parser must survive them, and
// a request it accepts must get an answer from the unit's pages without crashing either.

#include "FactoryImage.h"
#include "HttpRequest.h"
#include "SimUnit.h"
#include "UnitVariant.h"
#include "WebServer.h"
#include "FuzzApplication.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ensureFuzzApplication();
    static SimUnit unit(UnitVariant::korvo(), [] {
        FactorySettings factory;
        factory.computerCodes[3] = QStringLiteral("40617395");
        factory.expansions = 1;
        return factory;
    }(), 1);
    // One module for all inputs, so that a log-in from one input opens the pages of the next.
    static WebPages pages(unit, 0);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    HttpRequest request;
    if (HttpRequest::parse(bytes, &request) == HttpRequest::Parse::Complete)
        WebServer::responseBytes(pages.answer(request));
    return 0;
}
