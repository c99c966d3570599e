/*
 * Converts between program values and the byte layouts that units and files use. Floats are kept
 * either as IEEE bytes or in the unit's own layout, and times as signed 32-bit seconds since 1
 * January 2000 local time, low byte first. Texts are either fixed-size byte arrays or counted
 * strings on a `QIODevice`. The file also holds bit and byte helpers and a blocking run of an
 * external program with a timeout. The functions share only the constants below and need no call
 * order.
 */
#include "modBinaryUtils.h"

#include <QEventLoop>
#include <QIODevice>
#include <QProcess>
#include <QTimer>

#include <bit>
#include <cmath>
#include <limits>

namespace modBinaryUtils {

namespace {

// Stamp zero is midnight at the start of this date, read as local time.
const QDate kStampEpoch(2000, 1, 1);
constexpr qint64 kSecondsPerDay = 86400;
// The counted-text field value that stands for an empty text (length - 1 = -1).
constexpr quint16 kEmptyCount = 0xFFFF;
// A 65536-character text would give a count field of FFFF, the same as the empty text, so 65535 is
// the longest that can be written.
constexpr qsizetype kMaxCountedLength = kEmptyCount;

// The unit keeps the two lowest mantissa bits in each other's place; the exchange is its own
// inverse, so encoding and decoding share it.
quint8 exchangeLowBits(quint8 b)
{
    // Bits 0 and 1 swap and the rest stay: 0x01 becomes 0x02, 0x02 becomes 0x01, and 0x03 stays
    // 0x03.
    return quint8((b & 0xFC) | ((b & 0x01) << 1) | ((b & 0x02) >> 1));
}

} // namespace

float Bytes2Float(quint8 b0, quint8 b1, quint8 b2, quint8 b3, bool unitFormat)
{
    // `b0` is taken as the top byte, the reverse of the order `Float2Bytes` returns.
    quint8 a3 = b0;
    quint8 a2 = b1;
    const quint8 a1 = b2;
    quint8 a0 = b3;
    // In the unit layout the top byte holds the exponent shifted left by one, with its low bit in
    // bit 0, and the sign sits in bit 7 of the second byte; this moves both back to IEEE places.
    // Unit bytes 7F 00 00 00 become 3F 80 00 00, that is 1.0.
    if (unitFormat) {
        const quint8 sign = a2 & 0x80;
        const quint8 lowExponentBit = a3 & 0x01;
        a3 = quint8((a3 >> 1) | sign);
        a2 = quint8((a2 & 0x7F) | (lowExponentBit << 7));
        a0 = exchangeLowBits(a0);
    }
    const quint32 bits = (quint32(a3) << 24) | (quint32(a2) << 16) | (quint32(a1) << 8) | a0;
    const float value = std::bit_cast<float>(bits);
    // NaN and infinities come out as 0.
    return IsBadSingle(value) ? 0.0f : value;
}

QByteArray Float2Bytes(float value, bool unitFormat)
{
    // NaN and infinities are written as 0.
    const quint32 bits = std::bit_cast<quint32>(IsBadSingle(value) ? 0.0f : value);
    quint8 a0 = quint8(bits);
    const quint8 a1 = quint8(bits >> 8);
    quint8 a2 = quint8(bits >> 16);
    quint8 a3 = quint8(bits >> 24);
    // Inverse of the decoding: 1.0 (3F800000) gives a3 = 0x7F and a2 = 0x00, so the bytes are 00
    // 00 00 7F.
    if (unitFormat) {
        const quint8 sign = a3 & 0x80;
        const quint8 lowExponentBit = a2 >> 7;
        a3 = quint8(((a3 & 0x7F) << 1) | lowExponentBit);
        a2 = quint8((a2 & 0x7F) | sign);
        a0 = exchangeLowBits(a0);
    }
    // Bytes go out low first.
    QByteArray out(4, '\0');
    out[0] = char(a0);
    out[1] = char(a1);
    out[2] = char(a2);
    out[3] = char(a3);
    return out;
}

QByteArray ConvertDate2KorvoFormat(const QDateTime &dateTime)
{
    QByteArray out(4, '\0');
    // Four zero bytes decode to stamp 0, the epoch.
    if (!dateTime.date().isValid())
        return out; // the empty date stands for 1 January 2000 00:00
    // Not isValid(): a local time inside the hour skipped when daylight-saving time starts is
    // invalid to Qt, yet keeps the date and time of day the unit stored.
    const QDateTime local = dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toLocalTime();
    // For 2000-01-02 00:00:10 this is 86400 + 10 = 86410 = 0x1518A, which is written as 8A 51 01
    // 00.
    const qint64 seconds = kStampEpoch.daysTo(local.date()) * kSecondsPerDay
                           + local.time().msecsSinceStartOfDay() / 1000;
    // The 32-bit range covers about 68 years either side of 2000; outside it the date gives zeros.
    if (seconds < std::numeric_limits<qint32>::min() || seconds > std::numeric_limits<qint32>::max())
        return out; // a stamp that would wrap round names some other moment
    // Dates before 2000 give negative seconds and are stored in two's complement.
    const quint32 stamp = quint32(qint32(seconds));
    for (int i = 0; i < 4; ++i)
        out[i] = char(quint8(stamp >> (8 * i)));
    return out;
}

QDateTime ConvertKorvoFormat2Date(const QByteArray &bytes, int start)
{
    if (start < 0 || qsizetype(start) + 4 > bytes.size())
        return {};
    quint32 stamp = 0;
    // Assembled low byte first, matching the encoder.
    for (int i = 3; i >= 0; --i)
        stamp = (stamp << 8) | quint8(bytes[start + i]);
    // Read as signed, so stamps from before 2000 decode to negative seconds.
    const qint64 seconds = qint32(stamp);
    qint64 days = seconds / kSecondsPerDay;
    qint64 secondOfDay = seconds % kSecondsPerDay;
    // Floors the division for negative stamps: -1 gives days -1 and second 86399, that is
    // 1999-12-31 23:59:59.
    if (secondOfDay < 0) {
        secondOfDay += kSecondsPerDay;
        --days;
    }
    // Built as local time, the same zone the encoder converts into.
    return QDateTime(kStampEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(secondOfDay * 1000)),
                     Qt::LocalTime);
}

QByteArray Str2BinArr(const QString &text, qint32 length, bool asCodes, bool addTerminator, bool padFF)
{
    const QByteArray chars = text.toLatin1();
    const qsizetype textLength = chars.size();
    // With no positive length the array is sized to the text plus one: "12" gives 3 bytes.
    QByteArray out(length <= 0 ? textLength + 1 : length, '\0');
    // An empty text returns all zeros, even when `padFF` is set.
    if (chars.isEmpty())
        return out;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (i < textLength) {
            const char c = chars[i];
            // Without `asCodes` digits become their values and other characters 0: "4*" gives 04
            // 00.
            out[i] = asCodes ? c : (c >= '0' && c <= '9' ? char(c - '0') : '\0');
        } else {
            out[i] = padFF ? char(0xFF) : '\0';
        }
    }
    // The terminator goes right after the text; when `length` is too short the array grows to
    // `textLength + 1`.
    if (addTerminator) {
        if (out.size() < textLength + 1)
            out.append(textLength + 1 - out.size(), '\0');
        out[textLength] = '\0';
    }
    return out;
}

QString BinArr2Str(const QByteArray &bytes, int start, int count, bool stopAtZero, bool asChars, bool keepFF)
{
    if (bytes.isEmpty())
        return {};
    // A start of -1 means the first byte.
    const qint64 first = start == -1 ? 0 : start;
    // A count beyond the array reads to its end; indexes past it are skipped below anyway.
    const qint64 n = count == -1 ? bytes.size() : qMin<qint64>(count, bytes.size());
    QString out;
    // Indexes outside the array, including negative ones, are skipped instead of ending the loop.
    for (qint64 i = first; i < first + n; ++i) {
        if (i < 0 || i >= bytes.size())
            continue;
        const quint8 b = quint8(bytes[i]);
        if (stopAtZero && b == 0)
            break;
        // Numbers are appended with no separator: bytes 1 and 23 give "123".
        if (!asChars)
            out += QString::number(b);
        else if (b != 0xFF || keepFF)
            out += QChar(b);
    }
    return out;
}

QString StripLastNulls(const QString &text, quint8 code)
{
    QString out = text;
    // Strips every trailing character equal to `code`, not just one.
    while (out.endsWith(QChar(code)))
        out.chop(1);
    return out;
}

qint32 Bytes2Addr(const QByteArray &bytes)
{
    if (bytes.size() < 2)
        return 0;
    // Little-endian 16-bit: bytes 34 12 give 0x1234 = 4660.
    return quint8(bytes[0]) + 256 * quint8(bytes[1]);
}

quint8 LoByte(qint32 value)
{
    return quint8(value & 0xFF);
}

quint8 HiByte(qint32 value)
{
    return quint8((value >> 8) & 0xFF);
}

quint8 LoNibble(quint8 value)
{
    return value & 0x0F;
}

quint8 HiNibble(quint8 value)
{
    return value >> 4;
}

quint8 MakeByte(quint8 low, quint8 high)
{
    // A `high` above 15 loses its upper bits in the `quint8` conversion.
    return quint8(high * 16 + low);
}

bool IsBitSet(quint8 value, int bit)
{
    // Any bit index outside 0 to 7 reads as not set.
    return bit >= 0 && bit <= 7 && (value & (1 << bit)) != 0;
}

quint8 SetBit(quint8 value, int bit, bool set)
{
    // An index outside 0 to 7 leaves the value unchanged.
    if (bit < 0 || bit > 7)
        return value;
    const quint8 mask = quint8(1 << bit);
    return set ? quint8(value | mask) : quint8(value & ~mask);
}

quint8 ShiftRight(quint8 value, int count)
{
    // Counts above 7 give 0; negative counts shift by 0.
    return count > 7 ? 0 : quint8(value >> qMax(count, 0));
}

quint8 ShiftLeftNo7(quint8 value, int count)
{
    // Bit 7 is cleared before the shift: 0xC1 shifted by 1 gives 0x82.
    return count > 7 ? 0 : quint8((value & 0x7F) << qMax(count, 0));
}

bool BinArrEqual(const QByteArray &first, const QByteArray &second)
{
    // Only the first `size - 1` bytes of `first` are compared, so "ab\0" and "abX" are equal; when
    // `first` has one byte or none the result is true.
    if (first.isNull() || second.isNull())
        return false;
    const qsizetype n = first.size() - 1;
    if (n <= 0)
        return true;
    if (second.size() < n)
        return false;
    return first.first(n) == second.first(n);
}

bool IsBadSingle(float value)
{
    return !std::isfinite(value);
}

bool PutCountedStr(QIODevice &file, const QString &text)
{
    // Too long a text fails before anything is written.
    if (text.size() > kMaxCountedLength)
        return false;
    // Length - 1 as a 16-bit field: an empty text gives -1, that is FF FF with no characters.
    const qint32 countField = qint32(text.size()) - 1;
    QByteArray record;
    record.reserve(2 + text.size());
    // The count is written low byte first: "AB" gives 01 00 41 42.
    record.append(char(LoByte(countField)));
    record.append(char(HiByte(countField)));
    record.append(text.toLatin1());
    // A partial write counts as failure.
    return file.write(record) == record.size();
}

QString GetCountedStr(QIODevice &file, bool *ok)
{
    // `ok` stays false until the whole record has been read.
    if (ok)
        *ok = false;
    const QByteArray field = file.read(2);
    if (field.size() < 2)
        return {};
    const quint16 countField = quint16(Bytes2Addr(field));
    // FF FF marks the empty text, which has no character bytes.
    if (countField == kEmptyCount) {
        if (ok)
            *ok = true;
        return {};
    }
    const qint64 length = qint64(countField) + 1;
    const QByteArray text = file.read(length);
    // A short read sets `ok` false but still returns what was read.
    if (ok)
        *ok = text.size() == length;
    // `keepFF` keeps 0xFF characters, so a text round-trips through `PutCountedStr`.
    return BinArr2Str(text, -1, -1, false, true, true);
}

// Returns the exit code, or -1 when the program does not start, crashes or outlasts `timeoutMs`; a
// negative timeout waits without limit. The local event loop keeps events running while it waits.
int ShellAndWait(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    // Output is discarded so that a chatty program cannot block on a full pipe.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // `errorOccurred` can also come while the process still runs; the loop ends only once it has
    // stopped.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&process, &loop] {
        if (process.state() == QProcess::NotRunning)
            loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);

    process.start(program, arguments);
    // A start that fails at once returns before the loop is entered.
    if (process.state() == QProcess::NotRunning)
        return -1;
    if (timeoutMs >= 0)
        timeout.start(timeoutMs);
    loop.exec();

    // Still running after the loop means the timer fired; the second `exec` waits for `finished`
    // after the kill.
    if (process.state() != QProcess::NotRunning) {
        // Timed out: the process must be gone before its QProcess is destroyed.
        process.kill();
        loop.exec();
        return -1;
    }
    // A crash counts as failure, and so does a start failure reported after `start`.
    if (process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace modBinaryUtils
