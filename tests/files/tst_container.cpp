/*
 * Checks the modMD5Shell container functions against fixed vectors and round trips. The tests
 * cover HASH in each mode, XorStrings, the exact bytes WriteContainer produces for a fixed seed,
 * what ReadContainer recovers from them, and EncMD5/DecMD5 through files. They also check that
 * DecMD5 refuses spoiled containers without creating its output. The size checks fix the layout: a
 * header record, a version record of ContainerVersion::Size bytes, 4 bytes, 16 check bytes, then
 * one body byte per plain byte.
 */
#include "TempHome.h"
#include "TestRegistry.h"
#include "modMD5Shell.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

using namespace modMD5Shell;

namespace {

// Digests and containers below were computed with Python's hashlib, not with this code.
const QByteArray Plain20 = QByteArrayLiteral("ABCDEFGHIJKLMNOPQRST");

// The texts hold 9 bytes in all across seven entries. The last integer, 7, is checked after
// reading back.
ContainerHeader sampleHeader()
{
    ContainerHeader h;
    h.texts = {"Title", "", "x", "", "", "", "end"};
    h.integers = {0, 0, 0, 7};
    return h;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Header record length of sampleHeader(): 7 length fields, 9 text bytes, 4 integers.
constexpr int SampleHeaderSize = 7 * 2 + 9 + 16;

} // namespace

class ContainerTest : public QObject
{
    Q_OBJECT

private slots:
    void hashModes_data();
    void hashModes();
    void xorNeedsEqualLengths();
    void containerBytes_data();
    void containerBytes();
    void fileRoundTrip();
    void emptyPlainFile();
    void rejectsWithoutWriting_data();
    void rejectsWithoutWriting();
};

void ContainerTest::hashModes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("hex");

    // "abc" and the empty string are the standard MD5 test inputs. For mode 0 with empty input,
    // the digest d41d8cd98f00b204e9800998ecf8427e is read in pairs from its second hex digit (41,
    // d8, ... 27), and the lone last digit e becomes the byte 0e.
    QTest::newRow("mode 1 is the digest") << QByteArray("abc") << 1 << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("mode 0 pairs from the second digit") << QByteArray("abc") << 0
                                                         << QByteArray("00150983cd24fb0d6963f7d28e17f702");
    QTest::newRow("mode 0, last byte is one digit") << QByteArray() << 0
                                                     << QByteArray("41d8cd98f00b204e9800998ecf84270e");
    QTest::newRow("mode 2 gives nothing") << QByteArray("abc") << 2 << QByteArray();
    QTest::newRow("counter text") << CounterText("Secret1", -6) << 1 << QByteArray("4c9b316ff18367ddf8dc730868354c2e");
}

void ContainerTest::hashModes()
{
    QFETCH(QByteArray, text);
    QFETCH(int, mode);
    QFETCH(QByteArray, hex);
    QCOMPARE(HASH(text, mode).toHex(), hex);
}

void ContainerTest::xorNeedsEqualLengths()
{
    // 0x0f ^ 0xff = 0xf0 and 0xf0 ^ 0xff = 0x0f. Inputs of lengths 2 and 3 must give an empty
    // result.
    QCOMPARE(XorStrings(QByteArray("\x0f\xf0", 2), QByteArray("\xff\xff", 2)), QByteArray("\xf0\x0f", 2));
    QCOMPARE(XorStrings("ab", "abc"), QByteArray());
}

void ContainerTest::containerBytes_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("expectedHex");

    QTest::newRow("site file, mode 1")
        << QByteArray("STE") << 0 << 0 << 1
        << QByteArray("05005469746c6500000100780000000000000300656e64000000000000000000000000070000005354450000010000000000"
                      "0005000000ed96706d1f08efeb284daffa7864019d0d6ff97edabd8c204f93f313eb7adf3379e79ef8");
    QTest::newRow("firmware file, mode 0")
        << QByteArray("KFW") << 3 << 2 << 0
        << QByteArray("05005469746c6500000100780000000000000300656e64000000000000000000000000070000004b46570302000000000000"
                      "0005000000d96706d1f08efeb284daffa78640190d8399e0edbafaf1c824d1ceb62e074953da0e899f");
}

void ContainerTest::containerBytes()
{
    QFETCH(QByteArray, signature);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, mode);
    QFETCH(QByteArray, expectedHex);

    ContainerVersion version{signature, quint8(major), quint8(minor), quint8(mode)};
    // QBuffer needs a non-const QByteArray, so the constant is copied first.
    QByteArray plainBytes = Plain20;
    QBuffer plain(&plainBytes);
    plain.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    // Seed 5 starts the keystream at the counter -6: one 16-byte block and one 4-byte block.
    QVERIFY(WriteContainer(plain, target, "Secret1", sampleHeader(), version, 5));
    QCOMPARE(out.toHex(), expectedHex);
    // The body is exactly as long as the 20 plain bytes, with nothing added after it.
    QCOMPARE(out.size(), SampleHeaderSize + ContainerVersion::Size + 4 + 16 + 20);

    QByteArray back;
    QBuffer backDevice(&back);
    backDevice.open(QIODevice::WriteOnly);
    QBuffer source(&out);
    source.open(QIODevice::ReadOnly);
    ContainerHeader header;
    ContainerVersion readVersion;
    // The same key must restore the plain bytes, the header texts and integers, and the version
    // the caller set.
    QCOMPARE(ReadContainer(source, backDevice, "Secret1", &header, &readVersion), ReadResult::Ok);
    QCOMPARE(back, Plain20);
    QCOMPARE(header.texts, sampleHeader().texts);
    QCOMPARE(header.integers[3], 7);
    QCOMPARE(readVersion.signature, signature);
    QCOMPARE(int(readVersion.major), major);
}

void ContainerTest::fileRoundTrip()
{
    TempHome home;
    const QString plain = home.path() + "plain.bin";
    QByteArray content;
    // Because 37 is odd, char(i * 37) over 1000 steps covers all 256 byte values, including 0 and
    // line breaks.
    for (int i = 0; i < 1000; ++i)
        content += char(i * 37);
    writeFile(plain, content);

    ContainerVersion version{"STE", 0, 0, 1};
    QList<double> fractions;
    // The second call passes no callback, so progress reporting is optional. The last reported
    // fraction must be exactly 1.0.
    QVERIFY(EncMD5(*home.program, plain, home.path() + "a.ste", "key", sampleHeader(), version,
                   [&](double f) { fractions << f; }));
    QVERIFY(EncMD5(*home.program, plain, home.path() + "b.ste", "key", sampleHeader(), version));
    QVERIFY(!fractions.isEmpty());
    QCOMPARE(fractions.last(), 1.0);
    // A fresh seed each time: the files differ, the content does not.
    QVERIFY(readAll(home.path() + "a.ste") != readAll(home.path() + "b.ste"));
    QVERIFY(DecMD5(*home.program, home.path() + "a.ste", home.path() + "a.out", "key"));
    QVERIFY(DecMD5(*home.program, home.path() + "b.ste", home.path() + "b.out", "key"));
    QCOMPARE(readAll(home.path() + "a.out"), content);
    QCOMPARE(readAll(home.path() + "b.out"), content);
}

void ContainerTest::emptyPlainFile()
{
    TempHome home;
    writeFile(home.path() + "empty", {});
    QVERIFY(EncMD5(*home.program, home.path() + "empty", home.path() + "e.ste", "key", sampleHeader(),
                   ContainerVersion{"STE", 0, 0, 1}));
    // An empty plain file still yields the header, version and check bytes. Decoding must create
    // an empty output file, not none.
    QCOMPARE(readAll(home.path() + "e.ste").size(), SampleHeaderSize + ContainerVersion::Size + 4 + 16);
    QVERIFY(DecMD5(*home.program, home.path() + "e.ste", home.path() + "e.out", "key"));
    QVERIFY(QFile::exists(home.path() + "e.out"));
    QCOMPARE(readAll(home.path() + "e.out"), QByteArray());
}

void ContainerTest::rejectsWithoutWriting_data()
{
    QTest::addColumn<QByteArray>("damage"); // how the good container is spoiled
    QTest::addColumn<QByteArray>("key");

    QTest::newRow("wrong key") << QByteArray() << QByteArray("other");
    QTest::newRow("damaged check value") << QByteArray("check") << QByteArray("key");
    QTest::newRow("unknown keystream mode") << QByteArray("mode") << QByteArray("key");
    QTest::newRow("cut inside the header") << QByteArray("cut-header") << QByteArray("key");
    QTest::newRow("cut inside the check value") << QByteArray("cut-check") << QByteArray("key");
    QTest::newRow("no container at all") << QByteArray("foreign") << QByteArray("key");
}

void ContainerTest::rejectsWithoutWriting()
{
    QFETCH(QByteArray, damage);
    QFETCH(QByteArray, key);

    TempHome home;
    writeFile(home.path() + "plain", Plain20);
    QVERIFY(EncMD5(*home.program, home.path() + "plain", home.path() + "c.ste", "key", sampleHeader(),
                   ContainerVersion{"STE", 0, 0, 1}));
    QByteArray bytes = readAll(home.path() + "c.ste");
    const int versionAt = SampleHeaderSize;
    // The check value starts 4 bytes after the version record, which itself follows the 39-byte
    // header record directly.
    const int checkAt = versionAt + ContainerVersion::Size + 4;
    // The spoiling cases work as follows. One bit of a check byte is flipped. Byte 5 of the
    // version record, the mode, is set to 2, for which HASH gives nothing. The file is cut to 10
    // bytes, inside the header, or 8 bytes into the check value. Or the whole file is replaced by
    // INI text. An empty damage leaves the file intact, so only the key differs.
    if (damage == "check")
        bytes[checkAt + 3] = char(bytes[checkAt + 3] ^ 1);
    else if (damage == "mode")
        bytes[versionAt + 5] = 2;
    else if (damage == "cut-header")
        bytes.truncate(10);
    else if (damage == "cut-check")
        bytes.truncate(checkAt + 8);
    else if (damage == "foreign")
        bytes = QByteArray("[Section]\r\nKey=Value\r\n");
    writeFile(home.path() + "c.ste", bytes);

    // Each case must fail and must also leave no output file behind.
    QVERIFY(!DecMD5(*home.program, home.path() + "c.ste", home.path() + "out", QString::fromLatin1(key)));
    QVERIFY(!QFile::exists(home.path() + "out"));
}

KORVO_TEST(ContainerTest)
#include "tst_container.moc"
