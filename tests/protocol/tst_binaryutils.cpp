/*
 * Tests the byte-level helpers the protocol code uses: the unit's four-byte float format next to
 * plain IEEE, four-byte time stamps counted in seconds from 2000-01-01 local time, text packed
 * into and read from byte arrays, counted strings on a QIODevice, small bit and byte helpers, and
 * ShellAndWait running an external program. Float results are compared through std::bit_cast,
 * because QCOMPARE on floats is fuzzy and would let a changed bit or a lost sign of zero pass.
 * Time-zone tests swap TZ through LocalZone, which restores it when the scope ends. Data-driven
 * cases pair each _data slot with a slot of the same name without the suffix.
 */
#include "TestRegistry.h"
#include "modBinaryUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>
#include <limits>

using namespace modBinaryUtils;

namespace {

// The unit sends the exponent byte first; Float2Bytes keeps it at index 3.
QByteArray unitOrder(const QByteArray &float2Bytes)
{
    // Reverses Float2Bytes output so its index 3 comes first, turning it into the order the data
    // rows list.
    QByteArray reversed = float2Bytes;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

float fromUnitBytes(const QByteArray &b, bool unitFormat = true)
{
    // Passes the bytes in the order given, first byte as the first argument; the IEEE rows of
    // nonFiniteBecomesZero reuse it with unitFormat false.
    return Bytes2Float(quint8(b[0]), quint8(b[1]), quint8(b[2]), quint8(b[3]), unitFormat);
}

QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    // Qt::LocalTime ties the result to whatever TZ is in force when it is built, which LocalZone
    // relies on.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Runs the scope in another local time zone and puts the old one back.
class LocalZone
{
public:
    // Records whether TZ was set at all, so an unset TZ is not put back as an empty one.
    explicit LocalZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C library reread TZ; without it the new zone would not take effect for
        // local time conversions.
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        // Called again after restoring so later tests see the old zone rather than the one set
        // here.
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestBinaryUtils : public QObject
{
    Q_OBJECT

private slots:
    void unitFloatExamples_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QByteArray>("unitBytes");
        QTest::newRow("1.0") << 1.0f << QByteArray::fromHex("7F000000");
        QTest::newRow("-2.5") << -2.5f << QByteArray::fromHex("80A00000");
        QTest::newRow("100.0") << 100.0f << QByteArray::fromHex("85480000");
        QTest::newRow("25.5") << 25.5f << QByteArray::fromHex("834C0000");
        // The row name records that this value's lowest bits differ between the two formats, so a
        // naive rearrangement of IEEE bytes would not match.
        QTest::newRow("0.1 (low bits exchanged)") << 0.1f << QByteArray::fromHex("7B4CCCCE");
        QTest::newRow("0.0") << 0.0f << QByteArray::fromHex("00000000");
    }

    void unitFloatExamples()
    {
        QFETCH(float, value);
        QFETCH(QByteArray, unitBytes);
        QCOMPARE(unitOrder(Float2Bytes(value, true)), unitBytes);
        // Decoding the expected bytes must give back exactly the bits of the value, so even 0.0
        // must come back with a clear sign bit.
        QCOMPARE(std::bit_cast<quint32>(fromUnitBytes(unitBytes)), std::bit_cast<quint32>(value));
    }

    void ieeeFormatKeepsBytes()
    {
        // In IEEE mode the bytes come out least significant first, yet Bytes2Float takes the most
        // significant byte as its first argument.
        QCOMPARE(Float2Bytes(0.1f, false), QByteArray::fromHex("CDCCCC3D"));
        QCOMPARE(Bytes2Float(0x3D, 0xCC, 0xCC, 0xCD, false), 0.1f);
    }

    // Every finite single, denormals and negatives included, survives both formats bit for bit.
    void floatRoundTrip()
    {
        // Hand-picked edges: smallest and largest denormals, negative denormal, smallest normal,
        // the largest magnitudes, negative zero and values just above and below one.
        QList<quint32> patterns = {0x00000001u, 0x007FFFFFu, 0x80000001u, 0x00800000u, 0x7F7FFFFFu,
                                   0xFF7FFFFFu, 0x80000000u, 0x3F800003u, 0xBF800002u};
        // A prime stride sweeps the whole 32-bit space in about 65,550 steps; the counter is
        // 64-bit so the addition past 0xFFFFFFFF ends the loop instead of wrapping to a small
        // value.
        for (quint64 bits = 0; bits <= 0xFFFFFFFFu; bits += 65521)
            patterns << quint32(bits);
        // A fixed seed makes the random patterns the same on every run, so a failure can be
        // repeated.
        QRandomGenerator random(20000101);
        for (int i = 0; i < 100000; ++i)
            patterns << random.generate();

        for (const quint32 bits : patterns) {
            const float value = std::bit_cast<float>(bits);
            // Infinities and NaNs are skipped here because they are expected to turn into zero,
            // which nonFiniteBecomesZero and nonFiniteIsNeverSent check.
            if (!std::isfinite(value))
                continue;
            for (const bool unitFormat : {true, false}) {
                const QByteArray b = Float2Bytes(value, unitFormat);
                // Feeds the bytes back last index first, the same order unitOrder gives, for both
                // formats.
                const float back = Bytes2Float(quint8(b[3]), quint8(b[2]), quint8(b[1]), quint8(b[0]), unitFormat);
                // The failure message prints both bit patterns as eight hex digits so the lost
                // bits can be seen.
                if (std::bit_cast<quint32>(back) != bits)
                    QFAIL(qPrintable(QStringLiteral("%1 (unit format %2) came back as %3")
                                         .arg(bits, 8, 16, QLatin1Char('0'))
                                         .arg(unitFormat)
                                         .arg(std::bit_cast<quint32>(back), 8, 16, QLatin1Char('0'))));
            }
        }
    }

    void nonFiniteBecomesZero_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("unitFormat");
        QTest::newRow("unit +inf") << QByteArray::fromHex("FF000000") << true;
        QTest::newRow("unit -inf") << QByteArray::fromHex("FF800000") << true;
        QTest::newRow("unit nan") << QByteArray::fromHex("FF400000") << true;
        QTest::newRow("unit nan in the exchanged bits") << QByteArray::fromHex("FF000001") << true;
        QTest::newRow("ieee +inf") << QByteArray::fromHex("7F800000") << false;
        QTest::newRow("ieee nan") << QByteArray::fromHex("FFC00000") << false;
    }

    void nonFiniteBecomesZero()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, unitFormat);
        // Every non-finite input, in either format, must come back as positive zero bits, not
        // negative zero.
        QCOMPARE(std::bit_cast<quint32>(fromUnitBytes(bytes, unitFormat)), 0u);
    }

    void nonFiniteIsNeverSent()
    {
        const QByteArray zero = QByteArray::fromHex("00000000");
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()}) {
            // IsBadSingle flags NaN and both infinities; the second loop shows zero, negative
            // zero, the smallest denormal and both extremes are not flagged.
            QVERIFY(IsBadSingle(bad));
            QCOMPARE(Float2Bytes(bad, true), zero);
            QCOMPARE(Float2Bytes(bad, false), zero);
        }
        for (const float good : {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()})
            QVERIFY(!IsBadSingle(good));
    }

    void timeStamps_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QByteArray>("stamp");
        // Stamps count seconds from 2000-01-01 00:00:00 local time, least significant byte first;
        // 00:01:40 is 100 seconds and so starts with 0x64.
        QTest::newRow("2000-01-01 00:00:00") << local(2000, 1, 1, 0, 0, 0) << QByteArray::fromHex("00000000");
        QTest::newRow("2000-01-01 00:01:40") << local(2000, 1, 1, 0, 1, 40) << QByteArray::fromHex("64000000");
        QTest::newRow("2010-06-15 12:00:00") << local(2010, 6, 15, 12, 0, 0) << QByteArray::fromHex("C027AA13");
        // One second before the epoch is -1, so the count is signed and earlier times are
        // negative.
        QTest::newRow("before 2000") << local(1999, 12, 31, 23, 59, 59) << QByteArray::fromHex("FFFFFFFF");
        // The last and first rows are the two ends of a signed 32-bit count, 0x7FFFFFFF and
        // 0x80000000 seconds from the epoch.
        QTest::newRow("last signed second") << local(2068, 1, 19, 3, 14, 7) << QByteArray::fromHex("FFFFFF7F");
        QTest::newRow("first signed second") << local(1931, 12, 13, 20, 45, 52) << QByteArray::fromHex("00000080");
    }

    void timeStamps()
    {
        QFETCH(QDateTime, when);
        QFETCH(QByteArray, stamp);
        QCOMPARE(ConvertDate2KorvoFormat(when), stamp);
        QCOMPARE(ConvertKorvoFormat2Date(stamp, 0), when);
        // The second argument is where the stamp starts; bytes around it, before or after, must
        // not change the result.
        QCOMPARE(ConvertKorvoFormat2Date(QByteArray("\x01\x02", 2) + stamp + "\x03", 2), when);
    }

    void emptyAndUnreadableDates()
    {
        const QByteArray zero = QByteArray::fromHex("00000000");
        // A null date is written as four zero bytes, the same as the epoch itself.
        QCOMPARE(ConvertDate2KorvoFormat(QDateTime()), zero);
        // Too far from 2000 for 32 bits: wrapping round would name another time.
        QCOMPARE(ConvertDate2KorvoFormat(local(2068, 1, 19, 3, 14, 8)), zero);
        // 1900 lies below the first signed second, so it is also written as zero.
        QCOMPARE(ConvertDate2KorvoFormat(local(1900, 1, 1, 0, 0, 0)), zero);

        const QByteArray stamp = QByteArray::fromHex("C027AA13");
        // With offset 1 only three of the four bytes remain, so there is no whole stamp to read
        // and the result is null.
        QVERIFY(ConvertKorvoFormat2Date(stamp, 1).isNull());
        // A negative offset and an empty array also give a null date rather than reading outside
        // the array.
        QVERIFY(ConvertKorvoFormat2Date(stamp, -1).isNull());
        QVERIFY(ConvertKorvoFormat2Date(QByteArray(), 0).isNull());
    }

    // Stamps are naive local times: a zone with daylight-saving time must not move them, not even
    // inside the skipped or the repeated hour.
    void stampsIgnoreDaylightSaving()
    {
        // Without zone data TZ would fall back silently, so the test is skipped instead of passing
        // for the wrong reason.
        if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin")))
            QSKIP("no zone data for Europe/Berlin");
        LocalZone zone("Europe/Berlin");
        // Berlin summer time is UTC+2, so an offset other than 7200 seconds means the zone switch
        // did not take effect.
        if (local(2010, 6, 15, 12, 0, 0).offsetFromUtc() != 7200)
            QSKIP("the local zone did not change");

        // The same June stamp as in timeStamps, so the bytes do not depend on the local zone's
        // offset.
        QCOMPARE(ConvertDate2KorvoFormat(local(2010, 6, 15, 12, 0, 0)), QByteArray::fromHex("C027AA13"));
        QCOMPARE(ConvertKorvoFormat2Date(QByteArray::fromHex("C027AA13"), 0), local(2010, 6, 15, 12, 0, 0));

        // 02:30 on 2010-03-28 does not exist in Berlin because the clock jumps from 02:00 to
        // 03:00; the stamp must still bring back 02:30, not a shifted hour.
        const QDateTime skipped = ConvertKorvoFormat2Date(ConvertDate2KorvoFormat(local(2010, 3, 28, 2, 30, 0)), 0);
        QVERIFY(!skipped.isNull());
        QCOMPARE(skipped.date(), QDate(2010, 3, 28));
        QCOMPARE(skipped.time(), QTime(2, 30));

        for (const QDate day : {QDate(2010, 3, 28), QDate(2010, 10, 31)}) {
            // Quarter-hour steps from two hours before each switch day to just under 48 hours
            // after its start, so both the skipped and the repeated hour are crossed.
            for (int minutes = -120; minutes < 48 * 60; minutes += 15) {
                // Walks the clock in UTC, which has no jumps, so every wall-clock time, including
                // those Berlin skips or repeats, is produced once.
                const QDateTime naive(day.startOfDay(Qt::UTC).addSecs(minutes * 60));
                const QDateTime asLocal(naive.date(), naive.time(), Qt::LocalTime);
                const QByteArray stamp = ConvertDate2KorvoFormat(asLocal);
                const QDateTime back = ConvertKorvoFormat2Date(stamp, 0);
                // Date and time are checked one by one because QCOMPARE on QDateTime compares
                // instants, and a wall-clock shift could hide there.
                QCOMPARE(back.date(), naive.date());
                QCOMPARE(back.time(), naive.time());
                // Encoding the read-back date must give the same stamp, so both passes through a
                // repeated hour map to one value.
                QCOMPARE(ConvertDate2KorvoFormat(back), stamp);
            }
        }
    }

    void str2BinArr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("asCodes");
        QTest::addColumn<bool>("addTerminator");
        QTest::addColumn<bool>("padFF");
        QTest::addColumn<QByteArray>("expected");
        // An empty text gives zeros up to the length even when FF padding is asked for.
        QTest::newRow("empty text is not padded") << QString() << 8 << true << false << true << QByteArray(8, '\0');
        QTest::newRow("padded") << QStringLiteral("AB") << 4 << true << false << true << QByteArray::fromHex("4142FFFF");
        QTest::newRow("terminator replaces a pad byte")
            << QStringLiteral("AB") << 4 << true << true << true << QByteArray::fromHex("414200FF");
        QTest::newRow("zero pad") << QStringLiteral("AB") << 4 << true << false << false << QByteArray::fromHex("41420000");
        // A length of zero or below gives text length plus one byte; the extra byte is 0x00 or
        // 0xFF as padFF chooses, as the next row shows.
        QTest::newRow("length 0: text + 1") << QStringLiteral("AB") << 0 << true << false << false << QByteArray::fromHex("414200");
        QTest::newRow("length 0 padded") << QStringLiteral("AB") << -5 << true << false << true << QByteArray::fromHex("4142FF");
        // A text longer than the length is cut, and without a terminator nothing is added.
        QTest::newRow("cut to length") << QStringLiteral("ABCD") << 2 << true << false << true << QByteArray::fromHex("4142");
        QTest::newRow("terminator grows a short array")
            << QStringLiteral("ABCD") << 2 << true << true << true << QByteArray::fromHex("4142000000");
        // With asCodes false each character becomes its digit value; the letter and the space,
        // which are no digits, become 0.
        QTest::newRow("digit values") << QStringLiteral("1a9 ") << 4 << false << false << false << QByteArray::fromHex("01000900");
        // Characters up to U+00FF become their single Latin-1 byte.
        QTest::newRow("latin-1 codes") << QStringLiteral("\u00e9\u00ff") << 2 << true << false << false
                                       << QByteArray::fromHex("E9FF");
    }

    void str2BinArr()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(bool, asCodes);
        QFETCH(bool, addTerminator);
        QFETCH(bool, padFF);
        QFETCH(QByteArray, expected);
        QCOMPARE(Str2BinArr(text, length, asCodes, addTerminator, padFF), expected);
    }

    void binArr2Str_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("stopAtZero");
        QTest::addColumn<bool>("asChars");
        QTest::addColumn<bool>("keepFF");
        QTest::addColumn<QString>("expected");
        // Bytes H, I, 0xFF, 0x00, J, so one array checks dropping 0xFF, stopping at zero and
        // reading past it.
        const QByteArray hi = QByteArray::fromHex("4849FF004A");
        // A start and count of -1 read the whole array.
        QTest::newRow("stop at zero, drop FF") << hi << -1 << -1 << true << true << false << QStringLiteral("HI");
        QTest::newRow("through zero") << hi << -1 << -1 << false << true << false << QStringLiteral("HI\0J");
        QTest::newRow("keep FF") << hi << -1 << -1 << false << true << true << QStringLiteral("HI\u00ff\0J");
        // With asChars false each byte is written as its decimal number, joined with no separator:
        // 12, 5 and 255 give 125255.
        QTest::newRow("decimal numbers") << QByteArray::fromHex("0C05FF") << -1 << -1 << false << false << false
                                         << QStringLiteral("125255");
        QTest::newRow("from start to end") << hi << 3 << -1 << false << true << false << QStringLiteral("\0J");
        QTest::newRow("window") << hi << 1 << 1 << false << true << false << QStringLiteral("I");
        // A count running past the end is cut at the last byte rather than failing.
        QTest::newRow("count past the end keeps the last byte")
            << QByteArray("ABC") << 0 << 10 << false << true << false << QStringLiteral("ABC");
        // A start past the end and an empty array both give an empty string.
        QTest::newRow("start past the end") << hi << 9 << 2 << false << true << false << QString();
        QTest::newRow("unallocated") << QByteArray() << -1 << -1 << false << true << false << QString();
    }

    void binArr2Str()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(bool, stopAtZero);
        QFETCH(bool, asChars);
        QFETCH(bool, keepFF);
        QFETCH(QString, expected);
        QCOMPARE(BinArr2Str(bytes, start, count, stopAtZero, asChars, keepFF), expected);
    }

    void stripLastNulls()
    {
        // Only trailing characters equal to the given code are removed; embedded ones stay, and an
        // all-null text becomes empty.
        QCOMPARE(StripLastNulls(QStringLiteral("AB\0\0\0"), 0), QStringLiteral("AB"));
        QCOMPARE(StripLastNulls(QStringLiteral("A\0B\0"), 0), QStringLiteral("A\0B"));
        QCOMPARE(StripLastNulls(QStringLiteral("\0\0"), 0), QString());
        QCOMPARE(StripLastNulls(QStringLiteral("AB\u00ff\u00ff"), 0xFF), QStringLiteral("AB"));
        // With 0xFF as the code a trailing NUL is kept.
        QCOMPARE(StripLastNulls(QStringLiteral("AB\0"), 0xFF), QStringLiteral("AB\0"));
    }

    void binArrEqual_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("equal");
        // Only the first size minus one bytes of first are compared, so its last byte never
        // counts.
        QTest::newRow("last byte of first not compared") << QByteArray("ABC") << QByteArray("ABZ") << true;
        QTest::newRow("difference before it") << QByteArray("ABC") << QByteArray("AZC") << false;
        // second needs at least that many bytes; extra bytes in it are ignored, and an empty array
        // on either side is never equal.
        QTest::newRow("second may be one shorter") << QByteArray("ABC") << QByteArray("AB") << true;
        QTest::newRow("second too short") << QByteArray("ABC") << QByteArray("A") << false;
        QTest::newRow("longer second") << QByteArray("ABC") << QByteArray("ABCDEF") << true;
        QTest::newRow("unallocated first") << QByteArray() << QByteArray("A") << false;
        QTest::newRow("unallocated second") << QByteArray("ABC") << QByteArray() << false;
    }

    void binArrEqual()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, equal);
        QCOMPARE(BinArrEqual(first, second), equal);
    }

    void bytesAndAddresses()
    {
        // Addresses are two bytes, low byte first; fewer than two bytes give 0.
        QCOMPARE(Bytes2Addr(QByteArray::fromHex("3412")), 0x1234);
        QCOMPARE(Bytes2Addr(QByteArray::fromHex("FFFF")), 65535);
        QCOMPARE(Bytes2Addr(QByteArray::fromHex("12")), 0);
        // LoByte and HiByte take bits 0 to 7 and 8 to 15, so 0x12345 gives 0x45 and 0x23, and -1
        // gives 0xFF for both.
        QCOMPARE(LoByte(0x12345), quint8(0x45));
        QCOMPARE(HiByte(0x12345), quint8(0x23));
        QCOMPARE(LoByte(-1), quint8(0xFF));
        QCOMPARE(HiByte(-1), quint8(0xFF));
        // Rebuilding from LoByte then HiByte must give each 16-bit address back.
        for (const qint32 address : {0, 1, 255, 256, 0x7FFF, 0xFFFF})
            QCOMPARE(Bytes2Addr(QByteArray(1, char(LoByte(address))) + char(HiByte(address))), address);
    }

    void nibblesAndBits()
    {
        // Checks all 256 byte values: nibbles rebuild the byte, ShiftRight by 3 equals division by
        // 8, and SetBit changes only the named bit.
        for (int b = 0; b < 256; ++b) {
            const quint8 v = quint8(b);
            QCOMPARE(MakeByte(LoNibble(v), HiNibble(v)), v);
            QCOMPARE(ShiftRight(v, 3), quint8(b / 8));
            for (int bit = 0; bit < 8; ++bit) {
                QCOMPARE(IsBitSet(v, bit), ((b >> bit) & 1) == 1);
                QVERIFY(IsBitSet(SetBit(v, bit, true), bit));
                QVERIFY(!IsBitSet(SetBit(v, bit, false), bit));
                QCOMPARE(SetBit(v, bit, true) & ~(1 << bit), b & ~(1 << bit));
            }
        }
        QCOMPARE(MakeByte(0x1F, 0x0F), quint8(0x0F)); // kept to 8 bits
        // Bit index 8 is out of range: it reads as clear, setting it changes nothing and shifting
        // right by 8 gives 0.
        QVERIFY(!IsBitSet(0xFF, 8));
        QCOMPARE(SetBit(0x00, 8, true), quint8(0x00));
        QCOMPARE(ShiftRight(0xFF, 8), quint8(0));
        // ShiftLeftNo7 shifts left, keeps the low 8 bits and clears bit 7: 0xFF by 1 gives 0xFE,
        // 0x81 by 0 gives 0x01, 0x41 by 2 gives 0x04.
        QCOMPARE(ShiftLeftNo7(0xFF, 1), quint8(0xFE));
        QCOMPARE(ShiftLeftNo7(0x81, 0), quint8(0x01));
        QCOMPARE(ShiftLeftNo7(0x41, 2), quint8(0x04));
        QCOMPARE(ShiftLeftNo7(0x01, 8), quint8(0));
    }

    void countedTextRoundTrip()
    {
        // Covers an empty text, embedded NULs and 0xFF characters, a length above one byte, and
        // 65535 characters, the longest accepted.
        const QStringList texts = {QString(), QStringLiteral("A"), QStringLiteral("[LastDir]"),
                                   QString::fromLatin1("\0\xff\xff\0x", 5), QString(256, QLatin1Char('z')),
                                   QString(65535, QChar(0xFF))};
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        for (const QString &text : texts)
            QVERIFY(PutCountedStr(file, text));
        file.seek(0);
        for (const QString &text : texts) {
            bool ok = false;
            QCOMPARE(GetCountedStr(file, &ok), text);
            QVERIFY(ok);
        }
        // Reading every text back must consume the buffer exactly, with no bytes left over.
        QVERIFY(file.atEnd());
    }

    void countedTextBytes()
    {
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        QVERIFY(PutCountedStr(file, QStringLiteral("AB")));
        QVERIFY(PutCountedStr(file, QString()));
        QVERIFY(PutCountedStr(file, QString(256, QLatin1Char('z'))));
        // The count is two bytes, low first, holding length minus one: "AB" is stored with count 1
        // and an empty text with count FFFF and no bytes.
        QCOMPARE(file.data().left(6), QByteArray::fromHex("01004142FFFF"));
        QCOMPARE(file.data().mid(6, 2), QByteArray::fromHex("FF00"));
        // 256 characters have count 255 as FF 00, then one byte each, so the total is 6, then 2,
        // then 256.
        QCOMPARE(file.data().size(), 6 + 2 + 256);

        const qint64 before = file.size();
        // 65536 characters do not fit the count, so the call fails and writes nothing at all.
        QVERIFY(!PutCountedStr(file, QString(65536, QLatin1Char('z'))));
        QCOMPARE(file.size(), before);

        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        // QIODevice warns when written while read-only; ignoreMessage keeps that expected warning
        // from failing the test.
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
        QVERIFY(!PutCountedStr(readOnly, QStringLiteral("AB")));
    }

    void countedTextTruncated_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QByteArray() << QString();
        // A single byte is half a count and gives an empty text.
        QTest::newRow("half a count") << QByteArray::fromHex("01") << QString();
        QTest::newRow("short text") << QByteArray::fromHex("03004142") << QStringLiteral("AB");
        // A count of FFFE asks for 65535 characters; the three that exist are returned with ok
        // false and the buffer left at its end.
        QTest::newRow("huge count, few bytes") << QByteArray::fromHex("FEFF414243") << QStringLiteral("ABC");
    }

    void countedTextTruncated()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QBuffer file(&input);
        file.open(QIODevice::ReadOnly);
        bool ok = true;
        QCOMPARE(GetCountedStr(file, &ok), expected);
        // ok starts true so the test proves GetCountedStr clears it on short input.
        QVERIFY(!ok);
        QVERIFY(file.atEnd());
    }

    void shellAndWaitExitCodes()
    {
        // ShellAndWait returns the program's exit code; ls gives 2 for a missing path.
        QCOMPARE(ShellAndWait(QStringLiteral("true"), {}), 0);
        QCOMPARE(ShellAndWait(QStringLiteral("false"), {}), 1);
        QCOMPARE(ShellAndWait(QStringLiteral("ls"), {QStringLiteral("/nonexistent-korvo-path")}, 30000), 2);
        // A program that cannot start and one still running when the timeout in milliseconds ends
        // both give -1.
        QCOMPARE(ShellAndWait(QStringLiteral("/nonexistent/korvo-program"), {}), -1);
        QCOMPARE(ShellAndWait(QStringLiteral("sleep"), {QStringLiteral("30")}, 50), -1);
    }

    void shellAndWaitPassesArgumentsLiterally()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A file name full of shell syntax; if it went through a shell, the substitutions would
        // create a file named injected.
        const QString tricky = dir.filePath(QStringLiteral("a;b $(touch injected) `touch injected` 'q' \"w\" *"));
        QCOMPARE(ShellAndWait(QStringLiteral("touch"), {tricky}), 0);
        QVERIFY(QFile::exists(tricky));
        // Only the tricky file may exist, proving the argument was passed as one literal value.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(tricky).fileName()});
    }

    void shellAndWaitRunsEventLoop()
    {
        bool ticked = false;
        // A zero-delay timer can fire only while an event loop runs, so ticked shows ShellAndWait
        // keeps processing events while it waits.
        QTimer::singleShot(0, this, [&ticked] { ticked = true; });
        QCOMPARE(ShellAndWait(QStringLiteral("true"), {}), 0);
        QVERIFY(ticked);
    }
};

KORVO_TEST(TestBinaryUtils)
#include "tst_binaryutils.moc"
