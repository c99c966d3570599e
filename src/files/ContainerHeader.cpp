/*
 * Writes and reads ContainerHeader as one record: the seven texts, each with a byte count through
 * CountedText, then the four integers as four little-endian bytes each. write() builds the whole
 * record in memory before one device write; read() takes the fields from the device one at a time.
 */
#include "ContainerHeader.h"

#include "CountedText.h"

#include <QIODevice>
#include <QtEndian>

namespace {

// With Count::Bytes the stored count equals the text length, so a text can hold 0 to 65535 bytes.
constexpr CountedText Text{CountedText::Count::Bytes};

bool writeAll(QIODevice &device, const QByteArray &bytes)
{
    return device.write(bytes) == bytes.size();
}

bool readExactly(QIODevice &device, qint64 size, QByteArray &out)
{
    out = device.read(size);
    return out.size() == size;
}

} // namespace

bool ContainerHeader::write(QIODevice &device) const
{
    QByteArray record;
    for (const QByteArray &text : texts) {
        // A text too long for its count stops here, before anything reaches the device.
        if (!Text.append(record, text))
            return false;
    }
    for (qint32 value : integers) {
        char bytes[4];
        // For example, 1 becomes the bytes 01 00 00 00.
        qToLittleEndian(value, bytes);
        record.append(bytes, 4);
    }
    return writeAll(device, record);
}

bool ContainerHeader::read(QIODevice &device)
{
    QByteArray bytes;
    for (QByteArray &text : texts) {
        const std::optional<QByteArray> read = Text.read(device);
        if (!read)
            return false;
        text = *read;
    }
    for (qint32 &value : integers) {
        // One buffer is reused for all four integers, and exactly four bytes are needed for each.
        if (!readExactly(device, 4, bytes))
            return false;
        value = qFromLittleEndian<qint32>(bytes.constData());
    }
    return true;
}
