/*
 * Parses Intel HEX text into checked rows. recordBytes turns one line into bytes and checks their
 * count and checksum; row decodes the address, type and data and checks what each type needs.
 * HexImage::parse runs both over each line, stopping at the end-of-file record, and the first
 * failure ends the parse with that line's number and reason.
 */
#include "HexImage.h"

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The bytes of one record line, or a reason it is not one.
std::optional<QByteArray> recordBytes(const QByteArray &line, QString &why)
{
    if (!line.startsWith(':')) {
        why = QStringLiteral("does not start with \":\"");
        return std::nullopt;
    }
    const QByteArray digits = line.mid(1);
    if (digits.size() % 2 != 0) {
        why = QStringLiteral("has an odd number of hex digits");
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(digits.size() / 2);
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int high = hexDigit(digits.at(i));
        const int low = hexDigit(digits.at(i + 1));
        if (high < 0 || low < 0) {
            why = QStringLiteral("holds a character that is not a hex digit");
            return std::nullopt;
        }
        bytes.append(char(high * 16 + low));
    }
    // Five bytes is the smallest record: count, two address bytes, type and checksum.
    if (bytes.size() < 5) {
        why = QStringLiteral("is too short for a record");
        return std::nullopt;
    }
    // The count covers only the data: ":0300300002337A1E" has count 3 and eight bytes in all.
    if (quint8(bytes.at(0)) + 5 != bytes.size()) {
        why = QStringLiteral("has a byte count that does not match its length");
        return std::nullopt;
    }
    // Every byte, checksum included, is summed modulo 256: ":00000001FF" gives 0x01 + 0xFF =
    // 0x100, which wraps to 0.
    quint8 sum = 0;
    for (char b : std::as_const(bytes))
        sum = quint8(sum + quint8(b));
    if (sum != 0) {
        why = QStringLiteral("has a wrong checksum");
        return std::nullopt;
    }
    return bytes;
}

std::optional<HexRow> row(const QByteArray &bytes, QString &why)
{
    HexRow r;
    // The address is big-endian; the data is the count's bytes after the four header bytes,
    // leaving out the checksum.
    r.address = quint16(quint8(bytes.at(1)) * 256 + quint8(bytes.at(2)));
    r.type = quint8(bytes.at(3));
    r.data = bytes.mid(4, quint8(bytes.at(0)));
    switch (r.type) {
    case HexRow::Data:
        // The end is exclusive, so 16 bytes at FFF0 end at 0x10000 and are taken, while 17 are
        // refused.
        if (r.endAddress() > 0x10000) {
            why = QStringLiteral("runs past address FFFF");
            return std::nullopt;
        }
        return r;
    case HexRow::EndOfFile:
        if (!r.data.isEmpty()) {
            why = QStringLiteral("is an end-of-file record with data");
            return std::nullopt;
        }
        return r;
    case HexRow::ExtendedLinearAddress:
        if (r.data.size() != 2) {
            why = QStringLiteral("is an extended address record without exactly two data bytes");
            return std::nullopt;
        }
        return r;
    case HexRow::StartSegmentAddress:
    case HexRow::StartLinearAddress:
        if (r.data.size() != 4) {
            why = QStringLiteral("is a start address record without exactly four data bytes");
            return std::nullopt;
        }
        return r;
    default:
        why = QStringLiteral("has record type %1, which the loader does not take").arg(r.type);
        return std::nullopt;
    }
}

} // namespace

std::optional<std::vector<HexRow>> HexImage::parse(const QByteArray &text, QString &error)
{
    std::vector<HexRow> rows;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        // Numbered before empty lines are skipped, so messages name the line as it stands in the
        // file.
        const int number = int(i) + 1;
        if (line.isEmpty())
            continue;
        QString why;
        const auto bytes = recordBytes(line, why);
        auto parsed = bytes ? row(*bytes, why) : std::nullopt;
        if (!parsed) {
            error = QStringLiteral("Line %1 %2.").arg(number).arg(why);
            return std::nullopt;
        }
        parsed->line = number;
        rows.push_back(*parsed);
        // Whatever follows the end-of-file record is not read.
        if (parsed->type == HexRow::EndOfFile)
            return rows;
    }
    error = QStringLiteral("The image has no end-of-file record.");
    return std::nullopt;
}
