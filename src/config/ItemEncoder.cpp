/*
 * Looks up an item's codec and runs its encoding with a context built from the transfer scope and
 * the phone-number helper; an item without a codec gives empty bytes.
 */
#include "ItemEncoder.h"

#include "ItemCodec.h"

ItemEncoder::ItemEncoder(Program &program, const TransferScope &scope) : m_scope(scope), m_phones(program) {}

QByteArray ItemEncoder::encode(const MemoryItem &item, const EEPromImage &ee, const SEEPromImage &see) const
{
    const ItemCodec *codec = ItemCodecs::find(item.id);
    if (codec == nullptr)
        return {};
    const ItemContext context{item, m_scope.variant(), m_scope.lastChannelIndex(), m_phones};
    return codec->encode(context, ee, see);
}
