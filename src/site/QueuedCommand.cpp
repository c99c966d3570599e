/*
 * Builds command-queue records and converts their two-byte address and length fields between ints
 * and low-byte-first bytes. memory() starts from of() and fills both fields with lowFirst,
 * addressValue and lengthValue decode them again with valueOf, and withPurpose returns a changed
 * copy, leaving the record it was called on as it was.
 */
#include "QueuedCommand.h"

namespace {
// Keeps only the low 16 bits: 0x1234 gives bytes 0x34, 0x12, and 70000 (0x11170) comes back from
// valueOf as 4464.
QByteArray lowFirst(int value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value & 0xFF);
    bytes[1] = char((value >> 8) & 0xFF);
    return bytes;
}

int valueOf(const QByteArray &bytes)
{
    // A missing byte counts as 0, so a one-byte array decodes to that byte alone and an empty one
    // to 0.
    return (bytes.size() > 0 ? quint8(bytes[0]) : 0) + 256 * (bytes.size() > 1 ? quint8(bytes[1]) : 0);
}
} // namespace

QueuedCommand QueuedCommand::of(qint32 type, const QByteArray &data, const QString &tag)
{
    QueuedCommand record;
    record.cmdType = type;
    record.data = data;
    record.tag = tag;
    return record;
}

QueuedCommand QueuedCommand::memory(qint32 type, int address, int length, const QByteArray &data, const QString &tag)
{
    QueuedCommand record = of(type, data, tag);
    record.address = lowFirst(address);
    record.length = lowFirst(length);
    return record;
}

QueuedCommand QueuedCommand::withPurpose(Purpose why) const
{
    QueuedCommand record = *this;
    record.purpose = why;
    return record;
}

int QueuedCommand::addressValue() const
{
    return valueOf(address);
}

int QueuedCommand::lengthValue() const
{
    return valueOf(length);
}
