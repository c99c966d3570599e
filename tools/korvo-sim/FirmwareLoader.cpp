/*
 * Assembles boot-loader packets a byte at a time. push waits for the greeting, gathers bytes,
 * checks the header once four bytes are in, and calls accept when the packet is complete. accept
 * verifies the zero-sum checksum and stores the data in flash or in the fuse map. The EEPROM
 * packet ends the session, and every byte after it is ignored until reset.
 */
#include "FirmwareLoader.h"

namespace {
const QByteArray Accepted = "K";
const QByteArray Refused = "E";
} // namespace

// Flash starts as 65536 bytes of 0xFF.
FirmwareLoader::FirmwareLoader()
    : m_flash(FlashSize, char(0xFF))
{
}

void FirmwareLoader::reset()
{
    m_packet.clear();
    m_greeted = false;
    m_finished = false;
    m_modeAddress = -1;
}

int FirmwareLoader::expectedLength() const
{
    // The final packet is space, EEPROM address, value, 0, checksum.
    if (m_packet.size() < 4)
        return 0;
    // An EEPROM packet is always five bytes, whatever its fourth byte says.
    if (quint8(m_packet.at(0)) == EepromSpace)
        return 5;
    // Otherwise the packet is a four-byte header, the data and a checksum: a length of 16 gives 21
    // bytes.
    return 4 + quint8(m_packet.at(3)) + 1;
}

QByteArray FirmwareLoader::push(char byte)
{
    if (m_finished)
        return {};
    if (!m_greeted) {
        if (quint8(byte) != Greeting)
            return {};
        m_greeted = true;
        return "OK";
    }
    m_packet.append(byte);
    if (m_packet.size() == 4) {
        const quint8 space = quint8(m_packet.at(0));
        const bool known = space == FlashSpace || space == FuseSpace || space == EepromSpace;
        // EEPROM packets skip the length check, since their fourth byte is not taken as a length.
        if (!known || (space != EepromSpace && quint8(m_packet.at(3)) > MaxData)) {
            // Out of step with the sender: drop what came and wait for the next packet.
            m_packet.clear();
            return Refused;
        }
    }
    if (m_packet.size() < 4 || m_packet.size() < expectedLength())
        return {};
    const QByteArray reply = accept();
    m_packet.clear();
    return reply;
}

QByteArray FirmwareLoader::accept()
{
    quint8 sum = 0;
    for (char c : std::as_const(m_packet))
        sum = quint8(sum + quint8(c));
    if (sum != 0)
        return Refused;
    const quint8 space = quint8(m_packet.at(0));
    if (space == EepromSpace) {
        m_modeAddress = quint8(m_packet.at(1));
        m_modeValue = quint8(m_packet.at(2));
        m_finished = true;
        return {};
    }
    // The address is big-endian: bytes 0x12 then 0x34 give 0x1234.
    const int address = quint8(m_packet.at(1)) * 256 + quint8(m_packet.at(2));
    const QByteArray data = m_packet.mid(4, quint8(m_packet.at(3)));
    if (space == FlashSpace) {
        // A packet running past the end of flash is refused whole rather than written in part.
        if (address + data.size() > FlashSize)
            return Refused;
        m_flash.replace(address, data.size(), data);
    } else {
        for (char c : data)
            m_fuses.insert(address, quint8(c));
    }
    return Accepted;
}
