/*
 * Decodes one block read from a unit into a site's EEPROM and serial-EEPROM images. The address is
 * looked up in the memory map for the scope's hardware to find the item that starts there. That
 * item's codec then decodes the bytes, using a context built from the scope and the program's
 * phone numbers. A block that matches no codec item, or has too few bytes, changes nothing.
 */
#include "DownloadedData.h"

#include "ItemCodec.h"
#include "MemoryVariant.h"
#include "PhoneNumber.h"
#include "Program.h"

namespace {

// A download decodes whatever block arrives, so the Korvo list is taken with every chassis.
constexpr int kAllExpansions = 3;

std::optional<MemoryItem> itemAt(const TransferScope &scope, UnitMemory memory, int address)
{
    const UnitMemoryMap map = memory == UnitMemory::EEProm
                                  ? UnitMemoryMap::eeprom(scope.hardwareId)
                                  : UnitMemoryMap::seeprom(scope.hardwareId, kAllExpansions);
    return map.itemAt(address);
}

} // namespace

DownloadOutcome ProcessDownloadedData(Program &program, int siteIndex, const TransferScope &scope,
                                      UnitMemory memory, const QByteArray &bytes, int address)
{
    if (siteIndex < 0 || siteIndex >= program.siteCount())
        return DownloadOutcome::NoSuchSite;
    const std::optional<MemoryItem> item = itemAt(scope, memory, address);
    // An item with no codec, such as the event area, is reported as NotAnItem, the same as an
    // address where no item starts.
    const ItemCodec *codec = item ? ItemCodecs::find(item->id) : nullptr;
    if (codec == nullptr)
        return DownloadOutcome::NotAnItem;

    // The site index was checked first, so siteData is only reached for an existing site.
    EEPromImage &ee = program.siteData(siteIndex).eeprom;
    SEEPromImage &see = program.siteData(siteIndex).seeprom;
    // Longer blocks are accepted; the codec reads only item->length bytes.
    if (bytes.size() < item->length) {
        // Never the bytes themselves: the item may hold access codes.
        program.PrintMsg(see.SiteLabel, QStringLiteral("Downloaded %1 (%2 address %3) holds %4 of its %5 bytes; not stored")
                                            .arg(itemName(item->id), memoryName(memory))
                                            .arg(address)
                                            .arg(bytes.size())
                                            .arg(item->length));
        return DownloadOutcome::TooShort;
    }
    const PhoneNumber phones(program);
    const ItemContext context{*item, scope.variant(), scope.lastChannelIndex(), phones};
    codec->decode(context, bytes, ee, see);
    return DownloadOutcome::Stored;
}
