// Any bytes on the simulated unit's line, framed requests with the factory code among them:
// the unit must answer as a unit would and never crash.

#include "FactoryImage.h"
#include "SimUnit.h"
#include "UnitLine.h"
#include "UnitVariant.h"
#include "FuzzApplication.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ensureFuzzApplication();

    if (size == 0)
        return 0;
    FactorySettings factory;
    factory.computerCodes[3] = QStringLiteral("40617395");
    // The first byte picks the variant and the modem, so both lines get their share of noise.
    const bool lm6 = data[0] & 1;
    SimUnit unit(lm6 ? UnitVariant::lm6() : UnitVariant::korvo(), factory, 1);
    UnitLine::Settings settings;
    settings.modem = data[0] & 2;
    UnitLine line(unit, settings);
    line.receive(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    return 0;
}
