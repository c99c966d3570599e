// Any lines on the simulator's control channel: a line opening with "{" goes through the JSON
// request reader, any other straight to the console. Every request gets one JSON object with
// "ok" back, every console line a reply, and the unit survives whatever the commands do to it.

#include "ControlServer.h"
#include "FactoryImage.h"
#include "SimConsole.h"
#include "SimUnit.h"
#include "UnitLine.h"
#include "UnitVariant.h"
#include "FuzzApplication.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ensureFuzzApplication();

    if (size == 0)
        return 0;
    FactorySettings factory;
    factory.computerCodes[3] = QStringLiteral("40617395");
    // The first byte picks the variant, its expansion chassis and the modem.
    const UnitVariant &variant = (data[0] & 4) ? UnitVariant::lm6() : UnitVariant::korvo();
    factory.expansions = qMin(data[0] & 3, variant.maxExpansions);
    SimUnit unit(variant, factory, 1);
    UnitLine::Settings settings;
    settings.modem = data[0] & 8;
    UnitLine line(unit, settings);
    SimConsole console(unit, line);
    ControlServer server(console, unit, line);

    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    for (const QByteArray &raw : input.split('\n')) {
        const QByteArray request = raw.trimmed();
        if (request.startsWith('{')) {
            const QJsonDocument reply = QJsonDocument::fromJson(server.execute(request));
            if (!reply.isObject() || !reply.object().value(QStringLiteral("ok")).isBool())
                std::abort();
        } else if (!request.isEmpty() && console.execute(QString::fromLatin1(request)).isEmpty()) {
            std::abort();
        }
    }
    // The unit's state must still read whole after the commands.
    if (!QJsonDocument::fromJson(server.execute(R"({"cmd":"dump"})")).isObject())
        std::abort();
    return 0;
}
