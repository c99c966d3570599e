/*
 * Turns checked HEX rows into the loader's packets. Extended linear address records pick the
 * space; flash rows are gathered into FlashBlock packets padded with 0xFF, fuse rows give one
 * packet per byte, and EEPROM rows are dropped. A closing packet aimed at the data EEPROM comes
 * last. Every packet ends in a checksum byte making its bytes sum to 0 modulo 256.
 */
#include "LoaderPlan.h"

namespace {

// Compared with the second data byte of an extended linear address record: data 00 30 selects the
// fuses.
constexpr quint8 FlashSelector = 0x00;
constexpr quint8 FuseSelector = 0x30;
constexpr quint8 EepromSelector = 0xF0;

QString hexAddress(int address)
{
    return QString::number(address, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// The rows of one flash block, which covers the 64 addresses from its first row on.
class FlashBlock
{
public:
    // A block starts at its first row's address, not an aligned one: a first row at 0x0105 gives a
    // limit of 0x0145.
    explicit FlashBlock(const HexRow &first) : m_address(first.address), m_end(first.address) {}

    int limit() const { return m_address + LoaderPlan::BlockData; }
    bool fits(const HexRow &row) const { return row.endAddress() <= limit(); }
    // The gap before the row is erased flash.
    void add(const HexRow &row)
    {
        // With the block's data ending at 0x0108, a row at 0x0110 is preceded by eight 0xFF bytes.
        m_data.append(QByteArray(row.address - m_end, char(0xFF)));
        m_data.append(row.data);
        m_end = row.endAddress();
    }
    int end() const { return m_end; }
    bool full() const { return m_end == limit(); }

    QByteArray packet() const
    {
        QByteArray bytes;
        bytes.append(char(LoaderPlan::ProgramFlash));
        bytes.append(char(m_address >> 8));
        bytes.append(char(m_address & 0xFF));
        bytes.append(char(LoaderPlan::BlockData));
        bytes.append(m_data);
        bytes.append(QByteArray(LoaderPlan::BlockData - m_data.size(), char(0xFF)));
        // Laid out as space code, address high and low, count, data padded to BlockData, then this
        // checksum.
        bytes.append(char(LoaderPlan::checksum(bytes)));
        return bytes;
    }

private:
    int m_address;
    int m_end;
    QByteArray m_data;
};

QString tooLong(const HexRow &row)
{
    return QStringLiteral("Line %1 would put more than %2 data bytes into one flash block (its data at %3 runs past "
                          "the block's 64 bytes).")
        .arg(row.line)
        .arg(LoaderPlan::BlockData)
        .arg(hexAddress(row.address));
}

QString outOfOrder(const HexRow &row)
{
    return QStringLiteral("Line %1 goes back to address %2, which an earlier flash block already covers.")
        .arg(row.line)
        .arg(hexAddress(row.address));
}

} // namespace

quint8 LoaderPlan::checksum(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (char b : bytes)
        sum = quint8(sum + quint8(b));
    // Bytes summing to 0x2C give 0xD4; a sum of 0 gives 0x100, which wraps to 0.
    return quint8(0x100 - sum);
}

QString LoaderPlan::packetText(const QByteArray &bytes)
{
    QStringList parts;
    for (char b : bytes)
        parts << QStringLiteral("0x") + QString::number(quint8(b), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return parts.join(QStringLiteral(", "));
}

std::optional<std::vector<LoaderPacket>> LoaderPlan::build(const std::vector<HexRow> &rows, int updateModeAddress,
                                                            QString &error)
{
    std::vector<LoaderPacket> packets;
    SpaceCode space = ProgramFlash;
    std::optional<FlashBlock> block;
    int blockRow = 0;
    int nextFree = 0; // the lowest address a flash row may still take
    bool flashEnded = false;
    auto sendBlock = [&] {
        if (!block)
            return;
        packets.push_back({LoaderPacket::Kind::FlashBlock, block->packet(), blockRow});
        // Even a block sent before it was full reserves its whole range: later flash rows below
        // its limit are refused.
        nextFree = block->limit();
        block.reset();
    };
    // Puts a row into the open block (a new one from this row when none is open); false when
    // the row would carry the block past its 64 data bytes.
    auto addToBlock = [&](const HexRow &row, int index) {
        if (!block)
            block.emplace(row);
        if (!block->fits(row))
            return false;
        block->add(row);
        blockRow = index;
        return true;
    };

    for (size_t i = 0; i < rows.size(); ++i) {
        const HexRow &row = rows[i];
        const int index = int(i);
        if (row.type == HexRow::EndOfFile)
            break;
        if (row.type == HexRow::StartSegmentAddress || row.type == HexRow::StartLinearAddress)
            continue;
        if (row.type == HexRow::ExtendedLinearAddress) {
            // The open block goes out before the space changes, so no block mixes spaces; HexImage
            // guarantees the two data bytes read below.
            sendBlock();
            switch (quint8(row.data.at(1))) {
            case FlashSelector:
                space = ProgramFlash;
                break;
            case FuseSelector:
                space = ConfigFuses;
                break;
            case EepromSelector:
                space = DataEeprom;
                break;
            default:
                break; // any other selector leaves the space as it was
            }
            continue;
        }
        if (space == ConfigFuses) {
            // Each data byte becomes its own packet with the row's address, a count of 1 and a
            // checksum.
            for (char b : row.data) {
                QByteArray bytes;
                bytes.append(char(ConfigFuses));
                bytes.append(char(row.address >> 8));
                bytes.append(char(row.address & 0xFF));
                bytes.append(char(1));
                bytes.append(b);
                bytes.append(char(checksum(bytes)));
                packets.push_back({LoaderPacket::Kind::Fuse, bytes, index});
            }
            continue;
        }
        if (space == DataEeprom || flashEnded || row.data.isEmpty())
            continue;
        // Rows above LastFlashRow are skipped; the row exactly at it goes out as a block of its
        // own and ends all flash writing.
        if (row.address >= LastFlashRow) {
            sendBlock();
            if (row.address != LastFlashRow)
                continue;
            if (!addToBlock(row, index)) {
                error = tooLong(row);
                return std::nullopt;
            }
            sendBlock();
            flashEnded = true;
            continue;
        }
        // A gap that reaches past the block ends it: the next row starts a block of its own.
        if (block && row.address >= block->limit())
            sendBlock();
        // Rows must climb: with the open block's data ending at 0x0130, a row at 0x0120 fails the
        // build.
        if (row.address < (block ? block->end() : nextFree)) {
            error = outOfOrder(row);
            return std::nullopt;
        }
        // Rows are never split: in a block from 0x0100, 16 bytes at 0x0138 end at 0x0148, past its
        // limit 0x0140.
        if (!addToBlock(row, index)) {
            error = tooLong(row);
            return std::nullopt;
        }
        if (block->full())
            sendBlock();
    }
    sendBlock();

    QByteArray closing;
    closing.append(char(DataEeprom));
    // Only the low eight bits of the address are kept. The packet's row is the last row's index,
    // so progress ends at the row count.
    closing.append(char(updateModeAddress));
    closing.append(char(0xFF));
    closing.append(char(0));
    closing.append(char(checksum(closing)));
    packets.push_back({LoaderPacket::Kind::Closing, closing, int(rows.size()) - 1});
    return packets;
}
