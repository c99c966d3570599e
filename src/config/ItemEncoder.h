#pragma once

#include "MemoryItem.h"
#include "PhoneNumber.h"
#include "TransferScope.h"

struct EEPromImage;
struct SEEPromImage;
class Program;

// The bytes of one item as the images hold them, ready to be queued as a memory write. The
// event area is encoded by the event schedule's own transfer.
class ItemEncoder
{
public:
    // program: where phone numbers that cannot be dialled as typed are reported.
    ItemEncoder(Program &program, const TransferScope &scope);

    // Exactly item.length bytes; empty for an item of the event area.
    QByteArray encode(const MemoryItem &item, const EEPromImage &ee, const SEEPromImage &see) const;

private:
    TransferScope m_scope;
    PhoneNumber m_phones;
};
