#pragma once

#include "HexImage.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The packets that write a checked image into the unit's boot loader, worked out before the
// unit is touched. Each packet is sent raw and ends with a byte that makes the sum of all its
// bytes 0 modulo 256.
//
// Program flash goes in blocks of exactly 64 data bytes addressed by their first row: rows that
// follow on without a gap join the block, a gap that still fits is filled with 0xFF (erased
// flash), and a block that cannot take the next row is sent filled up with 0xFF. The row at
// 0xFF38 is the last flash data written and goes in a block of its own; the flash is written up
// to that row and no further, so flash rows above it are never sent. Each byte of a fuse
// row is a packet of its own at the row's address. One closing packet sets the unit's
// firmware-update mode byte in its EEPROM; it goes last, because the loader ends the flash and
// restarts the unit as soon as it has it. The EEPROM data of the image are not sent.
struct LoaderPacket
{
    enum class Kind { FlashBlock, Fuse, Closing };

    Kind kind = Kind::FlashBlock;
    QByteArray bytes;
    int row = 0; // index of the image row that finished this packet, for progress

    // The loader acknowledges flash blocks and fuses; the closing packet restarts it instead.
    bool acknowledged() const { return kind != Kind::Closing; }
};

class LoaderPlan
{
public:
    static constexpr int BlockData = 64;
    static constexpr quint16 LastFlashRow = 0xFF38;

    enum SpaceCode : quint8 { ProgramFlash = 0, DataEeprom = 64, ConfigFuses = 128 };

    // updateModeAddress: the EEPROM address of the firmware-update mode byte of the unit's kind.
    // nullopt with `error` naming the line when a block would need more than 64 data bytes.
    static std::optional<std::vector<LoaderPacket>> build(const std::vector<HexRow> &rows, int updateModeAddress,
                                                           QString &error);

    // The byte that brings the sum of `bytes` to 0 modulo 256.
    static quint8 checksum(const QByteArray &bytes);
    // "0x80, 0x00, 0x00, 0x01, 0x12, 0x6D": a packet as the window shows it.
    static QString packetText(const QByteArray &bytes);
};
