#include "ContainerHeader.h"

#include <QIODevice>
#include <QtEndian>

namespace {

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
        if (text.size() > 0xFFFF)
            return false;
        char length[2];
        qToLittleEndian(quint16(text.size()), length);
        record.append(length, 2).append(text);
    }
    for (qint32 value : integers) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        record.append(bytes, 4);
    }
    return writeAll(device, record);
}

bool ContainerHeader::read(QIODevice &device)
{
    QByteArray bytes;
    for (QByteArray &text : texts) {
        if (!readExactly(device, 2, bytes))
            return false;
        if (!readExactly(device, qFromLittleEndian<quint16>(bytes.constData()), text))
            return false;
    }
    for (qint32 &value : integers) {
        if (!readExactly(device, 4, bytes))
            return false;
        value = qFromLittleEndian<qint32>(bytes.constData());
    }
    return true;
}
