#pragma once

#include "ConfigTransfer.h"
#include "SiteWithSim.h"

#include <QJsonArray>
#include <set>
#include <tuple>

// A site connected to a korvo-sim unit, with a configuration transfer of its own and the unit's
// log of memory writes at hand.
struct TransferOnSim
{
    // A memory write as the unit logs it: "ee" or "see", address, length.
    using Write = std::tuple<QString, int, int>;

    explicit TransferOnSim(const QStringList &simOptions = {}) : sim(simOptions), transfer(sim.program(), *sim.site)
    {
        connected = sim.started && sim.site->Connect();
    }

    // Runs a download or an upload to its end; nullopt when it did not start or did not end.
    template <class Start>
    std::optional<ConfigTransfer::Outcome> run(Start start, int timeoutMs = 60000)
    {
        std::optional<ConfigTransfer::Outcome> outcome;
        const auto c = QObject::connect(&transfer, &ConfigTransfer::finished,
                                        [&](ConfigTransfer::Outcome o) { outcome = o; });
        if (start())
            sim.waitFor([&] { return outcome.has_value(); }, timeoutMs);
        QObject::disconnect(c);
        return outcome;
    }
    std::optional<ConfigTransfer::Outcome> download(TransferMode mode = TransferMode::Everything)
    {
        return run([&] { return transfer.ProcessDownload(mode); });
    }
    std::optional<ConfigTransfer::Outcome> upload(UploadChoice choice)
    {
        sim.sim.console(QStringLiteral("writes clear"));
        return run([&] { return transfer.ProcessUpload(choice); });
    }

    std::vector<Write> writes()
    {
        std::vector<Write> out;
        for (const QJsonValue &w : sim.sim.dump().value(QStringLiteral("writes")).toArray()) {
            const QJsonObject o = w.toObject();
            out.emplace_back(o.value(QStringLiteral("memory")).toString(), o.value(QStringLiteral("address")).toInt(),
                             o.value(QStringLiteral("length")).toInt());
        }
        return out;
    }

    // Bytes of unit memory ("eeprom" or "seeprom") from a fresh dump.
    QByteArray memory(const QString &which, int address, int length)
    {
        return QByteArray::fromHex(sim.sim.dump().value(which).toString().mid(2 * address, 2 * length).toLatin1());
    }

    QStringList messages() const
    {
        QStringList out;
        for (const auto &row : sim.home.program->messageLog().rows())
            out << row.message;
        return out;
    }

    SiteWithSim sim;
    ConfigTransfer transfer;
    bool connected = false;
};
