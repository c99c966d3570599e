#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// A firmware image in the Intel HEX form, checked whole: every line ":" and pairs of hex digits,
// a byte count that matches the line, a record checksum that sums to 0, a record type the loader
// knows (0 data, 1 end of file, 4 extended linear address) with the length that type needs, and
// data that stays inside the 16-bit address range. Lines end in CR LF (a lone LF is taken too).
// The start address records that toolchains write (3 and 5) are taken and carry nothing to flash;
// an extended segment address (2) would move the data elsewhere and is refused.
// Nothing is flashed from an image that fails any of this, so a damaged file never leaves the
// unit half programmed.
struct HexRow
{
    enum Type : quint8 {
        Data = 0,
        EndOfFile = 1,
        StartSegmentAddress = 3,
        ExtendedLinearAddress = 4,
        StartLinearAddress = 5,
    };

    quint8 type = Data;
    quint16 address = 0;
    QByteArray data;
    int line = 0; // 1-based line of the file, for messages

    int endAddress() const { return address + int(data.size()); }
};

class HexImage
{
public:
    // The records up to and including the end-of-file record. On failure nullopt and `error`
    // says which line is wrong and why.
    static std::optional<std::vector<HexRow>> parse(const QByteArray &text, QString &error);
};
