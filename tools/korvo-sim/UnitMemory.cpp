/*
 * Holds the EEPROM and SEEPROM images as byte arrays that start filled with 0xFF, and builds typed
 * access (bytes, timers, floats, channel bits, labels) on a bounds-checked read and write. Every
 * typed call goes through read or write. An out-of-range or Absent place therefore reads as an
 * empty array, which gives 0 for a byte, and a write there changes nothing. The variant is kept by
 * pointer, so it must outlive the memory; the static variants from UnitVariant do.
 */
#include "UnitMemory.h"

#include "UnitFloat.h"

UnitMemory::UnitMemory(const UnitVariant &variant)
    : m_variant(&variant)
    , m_eeprom(EEPROMSize, char(0xFF))
    , m_seeprom(SEEPROMSize, char(0xFF))
{
}

int UnitMemory::size(MemoryPlace::Memory memory)
{
    switch (memory) {
    case MemoryPlace::EEPROM:
        return EEPROMSize;
    case MemoryPlace::SEEPROM:
        return SEEPROMSize;
    case MemoryPlace::Absent:
        break;
    }
    return 0;
}

QByteArray *UnitMemory::bytes(MemoryPlace::Memory memory)
{
    // The non-const lookup reuses the const one and casts the constness away, so one switch maps
    // memories to arrays.
    return const_cast<QByteArray *>(std::as_const(*this).bytes(memory));
}

const QByteArray *UnitMemory::bytes(MemoryPlace::Memory memory) const
{
    switch (memory) {
    case MemoryPlace::EEPROM:
        return &m_eeprom;
    case MemoryPlace::SEEPROM:
        return &m_seeprom;
    case MemoryPlace::Absent:
        break;
    }
    return nullptr;
}

QByteArray UnitMemory::read(MemoryPlace::Memory memory, int address, int length) const
{
    const QByteArray *mem = bytes(memory);
    // The whole span is checked: reading 4 bytes at 1022 of the 1024-byte EEPROM returns nothing
    // rather than 2 bytes.
    if (!mem || address < 0 || length < 0 || address + length > mem->size())
        return {};
    return mem->mid(address, length);
}

bool UnitMemory::write(MemoryPlace::Memory memory, int address, const QByteArray &data)
{
    QByteArray *mem = bytes(memory);
    if (!mem || address < 0 || address + data.size() > mem->size())
        return false;
    // Replacing with an equal length overwrites in place, so a memory's size never changes.
    mem->replace(address, data.size(), data);
    return true;
}

quint8 UnitMemory::byte(const MemoryPlace &place, int offset) const
{
    const QByteArray b = read(place.memory, place.address + offset, 1);
    // An unreadable byte reads as 0, which timer, channelBit and setChannelBit inherit.
    return b.isEmpty() ? 0 : quint8(b.at(0));
}

void UnitMemory::setByte(const MemoryPlace &place, int offset, quint8 value)
{
    write(place.memory, place.address + offset, QByteArray(1, char(value)));
}

float UnitMemory::unitFloat(const MemoryPlace &place, int index) const
{
    return UnitFloat::decode(read(place.memory, place.address + 4 * index, 4));
}

void UnitMemory::setUnitFloat(const MemoryPlace &place, int index, float value)
{
    write(place.memory, place.address + 4 * index, UnitFloat::encode(value));
}

bool UnitMemory::channelBit(const MemoryPlace &place, int channel) const
{
    // Channel 13 is byte 1, bit 5.
    return (byte(place, channel / 8) >> (channel % 8)) & 1;
}

void UnitMemory::setChannelBit(const MemoryPlace &place, int channel, bool on)
{
    const quint8 mask = quint8(1u << (channel % 8));
    const quint8 old = byte(place, channel / 8);
    setByte(place, channel / 8, on ? quint8(old | mask) : quint8(old & ~mask));
}

int UnitMemory::timer(const MemoryPlace &place) const
{
    // Low byte first: bytes 0x2C, 0x01 give 44 + 256 = 300.
    return place.exists() ? byte(place, 0) + 256 * byte(place, 1) : 0;
}

QString UnitMemory::label(const MemoryPlace &place, int index, int length) const
{
    QString text;
    for (char c : read(place.memory, place.address + index * length, length)) {
        if (c == 0)
            break;
        // A 0 byte ends the text, while 0xFF bytes are skipped, so a field still at its initial
        // fill reads as empty.
        if (quint8(c) != 0xFF)
            text.append(QChar(quint8(c)));
    }
    return text;
}

void UnitMemory::setLabel(const MemoryPlace &place, int index, int length, const QString &text)
{
    QByteArray field = text.left(length).toLatin1();
    // The text is cut to length, ended by a 0 only if room remains, then padded with 0xFF: "AB" in
    // 5 bytes is A, B, 0, FF, FF.
    if (field.size() < length)
        field.append('\0');
    field.append(QByteArray(length - field.size(), char(0xFF)));
    write(place.memory, place.address + index * length, field);
}
