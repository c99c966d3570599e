#pragma once

#include "UnitVariant.h"

#include <QByteArray>
#include <QString>

// The unit's two non-volatile memories, whole, with typed access to the settings the unit acts on.
class UnitMemory
{
public:
    static constexpr int EEPROMSize = 1024;
    static constexpr int SEEPROMSize = 32768;

    explicit UnitMemory(const UnitVariant &variant);

    const UnitVariant &variant() const { return *m_variant; }

    static int size(MemoryPlace::Memory memory);

    // Bytes [address, address + length) or an empty array when any of it lies outside the memory.
    QByteArray read(MemoryPlace::Memory memory, int address, int length) const;
    // False, and nothing written, when any byte would fall outside the memory.
    bool write(MemoryPlace::Memory memory, int address, const QByteArray &data);

    quint8 byte(const MemoryPlace &place, int offset = 0) const;
    void setByte(const MemoryPlace &place, int offset, quint8 value);
    // A 2-byte timer, low byte first; 0 when the item is absent.
    int timer(const MemoryPlace &place) const;
    // The 4-byte unit float of `index` in an item of consecutive floats.
    float unitFloat(const MemoryPlace &place, int index) const;
    void setUnitFloat(const MemoryPlace &place, int index, float value);
    // Bit (channel mod 8) of byte (channel div 8).
    bool channelBit(const MemoryPlace &place, int channel) const;
    void setChannelBit(const MemoryPlace &place, int channel, bool on);
    // A label field: text up to the first 0 byte, bytes of 255 skipped.
    QString label(const MemoryPlace &place, int index, int length) const;
    void setLabel(const MemoryPlace &place, int index, int length, const QString &text);

private:
    QByteArray *bytes(MemoryPlace::Memory memory);
    const QByteArray *bytes(MemoryPlace::Memory memory) const;

    const UnitVariant *m_variant;
    QByteArray m_eeprom;
    QByteArray m_seeprom;
};
