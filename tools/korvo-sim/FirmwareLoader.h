#pragma once

#include <QByteArray>
#include <QMap>

// The unit's boot loader: after the greeting byte it takes raw packets (memory space, address
// high, address low, data length, data, checksum making the packet sum 0 modulo 256) into
// program flash or the configuration fuses, and finishes with the packet that sets the unit's
// firmware-update mode byte in its EEPROM.
class FirmwareLoader
{
public:
    static constexpr quint8 Greeting = 0xC1;
    static constexpr quint8 FlashSpace = 0;
    static constexpr quint8 EepromSpace = 64;
    static constexpr quint8 FuseSpace = 128;
    static constexpr int MaxData = 64;
    static constexpr int FlashSize = 65536;

    FirmwareLoader();

    // Starts over, waiting for the greeting.
    void reset();

    // One byte from the line; returns the loader's reply ("OK" to the greeting, "K" for an
    // accepted packet, "E" for a refused one, nothing while a packet is incomplete).
    QByteArray push(char byte);

    // True once the final packet has come: the unit then restarts into its new program.
    bool finished() const { return m_finished; }
    // The EEPROM byte the final packet set: address and value.
    int modeAddress() const { return m_modeAddress; }
    quint8 modeValue() const { return m_modeValue; }

    const QByteArray &flash() const { return m_flash; }
    const QMap<int, quint8> &fuses() const { return m_fuses; }

private:
    int expectedLength() const;
    QByteArray accept();

    QByteArray m_flash;
    QMap<int, quint8> m_fuses;
    QByteArray m_packet;
    bool m_greeted = false;
    bool m_finished = false;
    int m_modeAddress = -1;
    quint8 m_modeValue = 0;
};
