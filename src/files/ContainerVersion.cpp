/*
 * Writes and reads the fixed 12-byte version record: three signature bytes, then major, minor and
 * keystream mode one byte each, then six NUL bytes. read() fails when fewer than 12 bytes come.
 */
#include "ContainerVersion.h"

#include <QIODevice>

bool ContainerVersion::write(QIODevice &device) const
{
    QByteArray record = signature.left(3);
    record.append(3 - record.size(), '\0');
    record.append(char(major)).append(char(minor)).append(char(keystreamMode));
    // Pads the record out to Size; the last six bytes are always NUL on write.
    record.append(Size - record.size(), '\0');
    return device.write(record) == Size;
}

bool ContainerVersion::read(QIODevice &device)
{
    const QByteArray record = device.read(Size);
    if (record.size() != Size)
        return false;
    // The signature keeps all three bytes as read, including any NUL padding.
    signature = record.left(3);
    major = quint8(record[3]);
    minor = quint8(record[4]);
    keystreamMode = quint8(record[5]);
    return true;
}
