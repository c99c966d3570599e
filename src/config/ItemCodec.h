#pragma once

#include "MemoryItem.h"

#include <QByteArray>
#include <functional>

struct EEPromImage;
struct SEEPromImage;
class MemoryVariant;
class PhoneNumber;

// What the byte form of an item depends on besides the images.
struct ItemContext
{
    const MemoryItem &item;
    const MemoryVariant &variant;
    int lastChannel; // the highest channel index a download stores for the channel-limited items
    const PhoneNumber &phones;
};

// The byte form of one kind of item. decode is handed at least item.length bytes and reads
// exactly those; encode returns exactly item.length bytes.
struct ItemCodec
{
    std::function<void(const ItemContext &, const QByteArray &, EEPromImage &, SEEPromImage &)> decode;
    std::function<QByteArray(const ItemContext &, const EEPromImage &, const SEEPromImage &)> encode;
};

namespace ItemCodecs {

// The codec of an item of the configuration; nullptr for the event area, which the event
// schedule transfers with its own record format.
const ItemCodec *find(ItemId id);

} // namespace ItemCodecs
