/*
 * Feeds hand-written Intel HEX through HexImage::parse and LoaderPlan::build and checks the exact
 * loader packets, or the exact refusal message. plan runs both steps and returns an empty list if
 * either fails, so any failure shows up as a wrong packet count. block builds the expected bytes
 * of one 64-byte flash packet, ending in the check byte from LoaderPlan::checksum. The checks
 * cover how rows gather into 64-byte blocks, gaps, the row at FF38, fuse packets, records that
 * send nothing, the closing packet, and each kind of bad input.
 */
#include "HexImage.h"
#include "HexText.h"
#include "LoaderPlan.h"
#include "TestRegistry.h"

#include <QTest>

using namespace HexText;

// The image checks and the packets the loader gets, from HEX text written out by hand.
class LoaderPlanTest : public QObject
{
    Q_OBJECT


    static std::vector<LoaderPacket> plan(const QByteArray &hex, int modeAddress = 93)
    {
        QString error;
        const auto rows = HexImage::parse(hex, error);
        if (!rows)
            qWarning() << error;
        // build is only reached when parsing worked, so the warning above and the one below each
        // print the error of a different step.
        const auto packets = rows ? LoaderPlan::build(*rows, modeAddress, error) : std::nullopt;
        if (rows && !packets)
            qWarning() << error;
        return packets.value_or(std::vector<LoaderPacket>{});
    }
    // A flash packet is 69 bytes: 0, the address high then low byte, the length 64, the data
    // padded to 64 bytes with 0xFF, and the check byte. Address 0x100, for example, starts with 00
    // 01 00 40.
    static QByteArray block(int address, const QByteArray &data)
    {
        QByteArray bytes;
        bytes.append(char(0));
        bytes.append(char(address >> 8));
        bytes.append(char(address & 0xFF));
        bytes.append(char(64));
        bytes.append(data.leftJustified(64, char(0xFF)));
        // The check byte is taken over the 68 bytes before it, and packets() verifies that all
        // bytes of each packet sum to 0 mod 256.
        bytes.append(char(LoaderPlan::checksum(bytes)));
        return bytes;
    }

private slots:
    void packets_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QList<QByteArray>>("expected"); // every packet but the closing one

        // Rows at 0, 16, 32 and 48 fill the block at 0 to its full 64 bytes, so the row at 64 has
        // to open a second block.
        QTest::newRow("four rows make one block")
            << row(0, 16, 'a') + row(16, 16, 'b') + row(32, 16, 'c') + row(48, 16, 'd') + row(64, 16, 'e') + end()
            << QList<QByteArray>{block(0, QByteArray(16, 'a') + QByteArray(16, 'b') + QByteArray(16, 'c')
                                              + QByteArray(16, 'd')),
                                 block(64, QByteArray(16, 'e'))};
        // The rows at 0x00 and 0x30 leave 0x10 to 0x2F empty, and those 32 bytes are sent as 0xFF
        // inside the one block.
        QTest::newRow("a gap inside a block is erased flash")
            << row(0, 16, 'a') + row(0x30, 16, 'b') + end()
            << QList<QByteArray>{block(0, QByteArray(16, 'a') + QByteArray(32, char(0xFF)) + QByteArray(16, 'b'))};
        // 0x100 lies beyond the block at 0, so the first block carries its 16 bytes padded and the
        // next block starts at 0x100 itself.
        QTest::newRow("a gap past the block starts the next one at its row")
            << row(0, 16, 'a') + row(0x100, 16, 'b') + end()
            << QList<QByteArray>{block(0, QByteArray(16, 'a')), block(0x100, QByteArray(16, 'b'))};
        // The row at FF40 comes after the FF38 row and produces no packet.
        QTest::newRow("the row at FF38 alone, nothing after it")
            << row(0, 16, 'a') + row(0xFF38, 8, 'v') + row(0xFF40, 16, 'x') + end()
            << QList<QByteArray>{block(0, QByteArray(16, 'a')), block(0xFF38, QByteArray(8, 'v'))};
        QTest::newRow("each fuse byte a packet at the row's address")
            << space(0x30) + record(0x0001, 0, "\x12\x34\x56") + end()
            << QList<QByteArray>{QByteArray::fromHex("80000101126C"), QByteArray::fromHex("80000101344A"),
                                 QByteArray::fromHex("800001015628")};
        QTest::newRow("start addresses carry nothing to flash")
            << row(0, 16, 'a') + record(0, 3, QByteArray::fromHex("0000FF38"))
                   + record(0, 5, QByteArray::fromHex("00300000")) + end()
            << QList<QByteArray>{block(0, QByteArray(16, 'a'))};
        // Rows after this space record form the EEPROM section, and none of them reach the loader.
        QTest::newRow("EEPROM data are not sent")
            << row(0, 16, 'a') + space(0xF0) + row(0, 16, 'e') + end()
            << QList<QByteArray>{block(0, QByteArray(16, 'a'))};
    }
    void packets()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QList<QByteArray>, expected);
        const auto packets = plan(hex);
        // The +1 is the closing packet, which the expected list leaves out.
        QCOMPARE(qsizetype(packets.size()), expected.size() + 1);
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(packets[size_t(i)].bytes.toHex(), expected[i].toHex());
        for (const LoaderPacket &p : packets) {
            quint8 sum = 0;
            for (char b : p.bytes)
                sum = quint8(sum + quint8(b));
            QCOMPARE(sum, quint8(0));
        }
    }

    // The loader ends the flash with the closing packet, so it comes once and last, after fuses
    // that the image lists behind its EEPROM section too.
    void closingPacketComesOnceAndLast()
    {
        // The fuse section comes after the EEPROM section here, yet the closing packet must still
        // come after the fuse packet.
        const QByteArray hex = row(0, 16, 'a') + space(0xF0) + row(0, 16, 'e') + row(16, 16, 'f') + space(0x30)
                               + record(0, 0, "\x01") + end();
        // The closing packet's bytes depend on the mode address passed to build, so both a nonzero
        // and a zero address are checked.
        for (const auto &[modeAddress, expected] : {std::pair{93, QByteArray::fromHex("405DFF0064")},
                                                     std::pair{0, QByteArray::fromHex("4000FF00C1")}}) {
            const auto packets = plan(hex, modeAddress);
            QCOMPARE(packets.size(), size_t(3));
            QCOMPARE(packets[1].kind, LoaderPacket::Kind::Fuse);
            QCOMPARE(packets.back().kind, LoaderPacket::Kind::Closing);
            QCOMPARE(packets.back().bytes.toHex(), expected.toHex());
        }
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("message");
        QByteArray badSum = row(16, 16, 'b');
        badSum[badSum.size() - 3] = badSum.at(badSum.size() - 3) == '0' ? '1' : '0';
        QTest::newRow("checksum") << row(0, 16, 'a') + badSum + end() << "Line 2 has a wrong checksum.";
        QTest::newRow("record type") << row(0, 16, 'a') + record(0, 2, "\x10\x00") + end()
                                     << "Line 2 has record type 2, which the loader does not take.";
        QTest::newRow("no colon") << row(0, 16, 'a').mid(1) + end() << "Line 1 does not start with \":\".";
        QTest::newRow("not hex") << QByteArray(":10000000ZZ\r\n") + end()
                                 << "Line 1 holds a character that is not a hex digit.";
        // The count says 5 data bytes, but only one data byte stands before the checksum.
        QTest::newRow("count") << QByteArray(":0500000001FA\r\n") + end()
                               << "Line 1 has a byte count that does not match its length.";
        // 0xFFF8 plus 16 bytes reaches 0x10007, past the 16-bit address space.
        QTest::newRow("past FFFF") << row(0xFFF8, 16, 'a') + end() << "Line 1 runs past address FFFF.";
        QTest::newRow("no end") << row(0, 16, 'a') << "The image has no end-of-file record.";
        // The row at 0x38 runs to 0x47, across the block boundary at 0x40.
        QTest::newRow("row across a block") << row(0, 16, 'a') + row(0x38, 16, 'b') + end()
                                            << "Line 2 would put more than 64 data bytes into one flash block "
                                               "(its data at 0038 runs past the block's 64 bytes).";
        // 0x20 lies inside the block already sent from 0, so going back is refused.
        QTest::newRow("going back") << row(0x40, 16, 'a') + row(0x20, 16, 'b') + end()
                                    << "Line 2 goes back to address 0020, which an earlier flash block already covers.";
    }
    void refused()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QString, message);
        QString error;
        const auto rows = HexImage::parse(hex, error);
        // Input that parse refuses never reaches build, and the error message is compared either
        // way.
        if (rows)
            QVERIFY(!LoaderPlan::build(*rows, 93, error));
        QCOMPARE(error, message);
    }
};

KORVO_TEST(LoaderPlanTest)
#include "tst_loaderplan.moc"
