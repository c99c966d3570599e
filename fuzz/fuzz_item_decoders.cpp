// Any bytes as the memories of a unit (the first byte picks the kind, its expansion chassis and
// the channel scope; the rest, repeated, fills the EEPROM and the serial EEPROM): every item of
// both memory maps is stored without crashing, encodes to exactly its length, and what it
// encodes to, stored into a new site, encodes to the same bytes again. Items cut short and
// addresses where no item starts are refused.

#include "DownloadedData.h"
#include "ItemEncoder.h"
#include "TempHome.h"
#include "UnitKind.h"
#include "FuzzApplication.h"

#include <cstdint>
#include <cstdlib>

namespace {

// `length` bytes of the image from `address` on, the image repeated as often as needed.
QByteArray imageBytes(const QByteArray &image, int address, int length)
{
    QByteArray out(length, '\0');
    if (!image.isEmpty()) {
        for (int i = 0; i < length; ++i)
            out[i] = image[(address + i) % image.size()];
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ensureFuzzApplication();
    static TempHome home;
    Program &program = *home.program;

    if (size == 0)
        return 0;
    const TransferScope scope{(data[0] & 1) ? UnitKind::LM6HardwareId : UnitKind::KorvoHardwareId, (data[0] >> 1) & 3,
                              bool(data[0] & 8)};
    const QByteArray image(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    program.resizeSiteTables(2);
    program.setSiteDefaults(0);
    program.setSiteDefaults(1);
    program.messageLog().clear();
    const ItemEncoder encoder(program, scope);
    const int downloaded = 0;
    const int fresh = 1;

    for (const UnitMemoryMap &map : {UnitMemoryMap::eeprom(scope.hardwareId), UnitMemoryMap::seeprom(scope.hardwareId, 3)}) {
        for (const MemoryItem &item : map.transferItems()) {
            const QByteArray bytes = imageBytes(image, item.address, item.length);
            if (ProcessDownloadedData(program, downloaded, scope, item.memory, bytes.left(item.length - 1), item.address)
                != DownloadOutcome::TooShort)
                std::abort();
            if (ProcessDownloadedData(program, downloaded, scope, item.memory, bytes, item.address)
                != DownloadOutcome::Stored)
                std::abort();
        }
        for (const MemoryItem &item : map.transferItems()) {
            const SiteData &site = program.siteData(downloaded);
            const QByteArray sent = encoder.encode(item, site.eeprom, site.seeprom);
            if (sent.size() != item.length)
                std::abort();
            if (ProcessDownloadedData(program, fresh, scope, item.memory, sent, item.address) != DownloadOutcome::Stored)
                std::abort();
            const SiteData &copy = program.siteData(fresh);
            const QByteArray again = encoder.encode(item, copy.eeprom, copy.seeprom);
            if (again != sent) {
                qWarning("%s %d: %s became %s", qPrintable(itemName(item.id)), item.index,
                         sent.toHex(' ').constData(), again.toHex(' ').constData());
                std::abort();
            }
        }
        if (map.itemAt(map.absentAddress()).has_value()
            || ProcessDownloadedData(program, downloaded, scope, map.memory(), image, map.absentAddress())
                   != DownloadOutcome::NotAnItem)
            std::abort();
    }
    return 0;
}
