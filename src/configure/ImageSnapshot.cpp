#include "ImageSnapshot.h"

#include "ExportFields.h"
#include "ItemCodec.h"
#include "ItemEncoder.h"
#include "PhoneNumber.h"
#include "UnitMemoryMap.h"

namespace {

// The items whose bytes decide whether `item` changed: every block of its label area (with all
// chassis), else the item itself.
std::vector<MemoryItem> comparedItems(const TransferScope &scope, const MemoryItem &item)
{
    if (item.memory != UnitMemory::SEEProm || !isLabelArea(item.id))
        return {item};
    std::vector<MemoryItem> blocks;
    for (const MemoryItem &other : UnitMemoryMap::seeprom(scope.hardwareId, 3).transferItems())
        if (other.id == item.id)
            blocks.push_back(other);
    return blocks;
}

// The image fields the site file keeps, as it writes them.
QByteArray imageBytes(const SiteData &data)
{
    QByteArray bytes;
    for (const ExportField &field : ExportFields::all()) {
        if (field.part == ExportField::Part::Settings || !field.write)
            continue;
        if (const auto value = field.write(data))
            bytes += field.key + *value;
    }
    return bytes;
}

} // namespace

void ImageSnapshot::take(const EEPromImage &ee, const SEEPromImage &see)
{
    m_data.eeprom = ee;
    m_data.seeprom = see;
}

void ImageSnapshot::take(Program &program, const TransferScope &scope, const EEPromImage &ee, const SEEPromImage &see,
                         const std::vector<MemoryItem> &unread)
{
    const SiteData previous = m_data;
    take(ee, see);
    // Each unread item's fields go back to the snapshot's earlier values, by way of the item's bytes.
    const ItemEncoder encoder(program, scope);
    const PhoneNumber phones(program);
    for (const MemoryItem &item : unread) {
        const ItemCodec *codec = ItemCodecs::find(item.id);
        const QByteArray bytes = encoder.encode(item, previous.eeprom, previous.seeprom);
        if (codec == nullptr || bytes.size() < item.length)
            continue;
        const ItemContext context{item, scope.variant(), scope.lastChannelIndex(), phones};
        codec->decode(context, bytes, m_data.eeprom, m_data.seeprom);
    }
}

bool ImageSnapshot::itemChanged(Program &program, const TransferScope &scope, const MemoryItem &item,
                                const EEPromImage &ee, const SEEPromImage &see) const
{
    const ItemEncoder encoder(program, scope);
    for (const MemoryItem &compared : comparedItems(scope, item))
        if (encoder.encode(compared, ee, see) != encoder.encode(compared, m_data.eeprom, m_data.seeprom))
            return true;
    return false;
}

bool ImageSnapshot::differs(const EEPromImage &ee, const SEEPromImage &see) const
{
    SiteData current;
    current.eeprom = ee;
    current.seeprom = see;
    return imageBytes(current) != imageBytes(m_data);
}
