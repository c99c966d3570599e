/*
 * Converts values between their byte forms in unit memory and program values: channel bit sets,
 * little-endian timers, unit floats and fixed-width label fields.
 */
#include "MemoryEncodings.h"

#include "modBinaryUtils.h"

using namespace modBinaryUtils;

namespace MemoryEncodings {

bool channelBit(const std::array<quint8, 4> &bits, int channel)
{
    // Channels outside the 32 bits of the array read as off, and setChannelBit ignores them.
    if (channel < 0 || channel >= int(bits.size()) * 8)
        return false;
    return IsBitSet(bits[std::size_t(channel / 8)], channel % 8);
}

void setChannelBit(std::array<quint8, 4> &bits, int channel, bool on)
{
    if (channel < 0 || channel >= int(bits.size()) * 8)
        return;
    quint8 &byte = bits[std::size_t(channel / 8)];
    byte = SetBit(byte, channel % 8, on);
}

QByteArray timerBytes(quint16 value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(LoByte(value));
    bytes[1] = char(HiByte(value));
    return bytes;
}

quint16 timerValue(const QByteArray &bytes, int offset)
{
    // Low byte first: 0x34 then 0x12 gives 0x1234.
    return quint16(quint8(bytes.at(offset)) | (quint8(bytes.at(offset + 1)) << 8));
}

QByteArray floatBytes(float value)
{
    // Float2Bytes gives the exponent byte last; the unit keeps it first.
    const QByteArray reversed = Float2Bytes(value, true);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = reversed.at(3 - i);
    return bytes;
}

float floatValue(const QByteArray &bytes, int offset)
{
    return Bytes2Float(quint8(bytes.at(offset)), quint8(bytes.at(offset + 1)), quint8(bytes.at(offset + 2)),
                       quint8(bytes.at(offset + 3)), true);
}

QByteArray labelField(const QString &text, int length)
{
    // Built here rather than with Str2BinArr, which leaves an empty text all zeros.
    QByteArray field = text.left(length).toLatin1();
    // A terminator goes in only when the text is shorter than the field: "ABC" in 6 bytes becomes
    // A, B, C, 0, 0xFF, 0xFF, while a 6-character text fills the field with no 0.
    if (field.size() < length)
        field.append('\0');
    field.append(length - field.size(), char(0xFF));
    return field;
}

QString labelText(const QByteArray &bytes, int offset, int length)
{
    return BinArr2Str(bytes, offset, length, true, true, false);
}

} // namespace MemoryEncodings
