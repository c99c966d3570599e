/*
 * Checks the frame format through LinkPacket's functions and the byte-at-a-time ResponseCollector,
 * with no port involved. The rows fix the exact wire bytes for a body and show that verify
 * recovers the body from the bytes between the two flags. They also cover the inputs verify
 * refuses, the sum limits on answers and requests, and how an access code becomes its field. The
 * last tests show how the collector frames incoming bytes and gives up on an overlong frame.
 */
#include "LinkError.h"
#include "LinkPacket.h"
#include "ResponseCollector.h"
#include "TestRegistry.h"

#include <QTest>

// The frame format without a line: escaping, checksums, and what makes an answer valid.
class TestLinkPacket : public QObject
{
    Q_OBJECT

private slots:
    void escapesBodyAndChecksumBytes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("wire");
        // In each row the frame is a flag, the escaped body, the checksum's low and then high byte
        // (each escaped), and a closing flag.
        QTest::newRow("plain") << QByteArray::fromHex("00004a") << QByteArray::fromHex("c000004a4a00c0");
        QTest::newRow("flag in body") << QByteArray::fromHex("c0") << QByteArray::fromHex("c0dbdcdbdc00c0");
        QTest::newRow("escape in body") << QByteArray::fromHex("db") << QByteArray::fromHex("c0dbdddbdd00c0");
        // 0x60 + 0x60 = 0xC0: the low checksum byte is the flag value and is escaped too.
        QTest::newRow("flag as checksum") << QByteArray::fromHex("6060") << QByteArray::fromHex("c06060dbdc00c0");
        // 0xDB00 as the sum: the high checksum byte is escaped.
        QTest::newRow("escape as high checksum") << QByteArray(0xDB, char(0xFF)).append(char(0xDB))
                                                 << QByteArray(0xDB, char(0xFF)).prepend(char(0xC0)).append("\xdb\xdd\x00\xdb\xdd\xc0", 6);
    }

    void escapesBodyAndChecksumBytes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, wire);
        QCOMPARE(LinkPacket::encode(body).toHex(), wire.toHex());

        // And the receiving side gets the body back from the bytes between the flags.
        QByteArray decoded;
        // verify gets the bytes between the flags still escaped, and must unescape them before
        // checking the sum.
        QVERIFY(LinkPacket::verify(wire.mid(1, wire.size() - 2), decoded));
        QCOMPARE(decoded, body);
    }

    void verifyRejects_data()
    {
        QTest::addColumn<QByteArray>("between");
        // Two bytes are only a checksum with an empty body, and that is refused like the one-byte
        // and empty inputs.
        QTest::newRow("two bytes, checksum only") << QByteArray::fromHex("0000");
        QTest::newRow("one byte") << QByteArray::fromHex("6b");
        QTest::newRow("bad checksum") << QByteArray::fromHex("6b6c00");
        QTest::newRow("garbage before the body") << QByteArray::fromHex("ff6b6b00");
        QTest::newRow("empty") << QByteArray();
    }

    void verifyRejects()
    {
        QFETCH(QByteArray, between);
        QByteArray body;
        QVERIFY(!LinkPacket::verify(between, body));
    }

    void sumsOfSixtyFiveThousandNeverValidate()
    {
        // 258 bytes of 0xFF sum to 65790; the two checksum bytes can only say 65535 at most.
        const QByteArray body(258, char(0xFF));
        // The appended pair keeps only the low 16 bits of the sum: 65790 − 65536 = 254. That can
        // never match the true sum.
        const int sum = LinkPacket::checksum(body);
        QByteArray between = body;
        between.append(char(sum & 0xFF)).append(char((sum >> 8) & 0xFF));
        QByteArray decoded;
        QVERIFY(!LinkPacket::verify(between, decoded));
    }

    void requestFitsCountsTheChecksumBytes()
    {
        // 128 x 0xFF = 32640; its checksum bytes 0x80 and 0x7F push the running sum past 32767.
        QVERIFY(!LinkPacket::requestFits(QByteArray(128, char(0xFF))));
        // 127 × 255 = 32385 (0x7E81), and adding its checksum bytes 0x81 and 0x7E gives 32640,
        // within 32767. For 129 bytes the body alone is 32895, already over.
        QVERIFY(LinkPacket::requestFits(QByteArray(127, char(0xFF))));
        QVERIFY(!LinkPacket::requestFits(QByteArray(129, char(0xFF))));
        QVERIFY(LinkPacket::requestFits(QByteArray()));
    }

    void accessCodeField_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("field");
        // By these rows the field keeps the code up to and including its first zero byte, takes at
        // most 17 bytes, and adds a zero when none appears within those 17.
        QTest::newRow("empty code (17 zeros)") << QByteArray(17, '\0') << QByteArray(2, '\0');
        QTest::newRow("four digits") << QByteArray("1234\0", 5) << QByteArray("1234\0", 5);
        QTest::newRow("sixteen characters") << QByteArray("ABCDEFGHIJKLMNOP\0", 17) << QByteArray("ABCDEFGHIJKLMNOP\0", 17);
        QTest::newRow("seventeen without zero") << QByteArray(17, 'x') << QByteArray(17, 'x').append('\0');
        QTest::newRow("stops at 17 bytes") << QByteArray(20, 'y') << QByteArray(17, 'y').append('\0');
    }

    void accessCodeField()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, field);
        QCOMPARE(LinkPacket::accessCodeField(code).toHex(), field.toHex());
    }

    void accessCodeWithoutTerminatorIsABoundsError()
    {
        try {
            // A code shorter than 17 bytes with no zero byte runs out before either limit, and
            // this raises instead of adding a zero as the 17-byte rows do.
            LinkPacket::accessCodeField(QByteArray("12"));
            QFAIL("no error raised");
        } catch (const LinkError &e) {
            QCOMPARE(e.number(), LinkError::SubscriptOutOfRange);
        }
    }

    void collectorSkipsStartFlagsAndStopsAtEnd()
    {
        ResponseCollector c;
        // Flags that open a frame are not kept, so two flags in a row add nothing before the body.
        for (quint8 b : {0xC0, 0xC0, 0x6B})
            QVERIFY(!c.feed(b));
        QVERIFY(c.feed(0xC0));
        QCOMPARE(c.received(), QByteArray("k"));
        // Bytes after the end belong to the next frame, not this one.
        c.feed('x');
        QCOMPARE(c.received(), QByteArray("k"));
    }

    void collectorGivesUpAnOverlongFrame()
    {
        ResponseCollector c;
        // Exactly MaxFrameBytes bytes are still accepted; the next one ends the frame as overlong
        // and drops what was held.
        for (int i = 0; i < ResponseCollector::MaxFrameBytes; ++i)
            QVERIFY(!c.feed('x'));
        QVERIFY2(c.feed('x'), "one byte past the largest answer ends the frame");
        QVERIFY(c.isOverlong());
        QVERIFY(!c.isComplete());
        QVERIFY(c.received().isEmpty());
        QByteArray body;
        QVERIFY(!LinkPacket::verify(c.received(), body));
        // After reset the collector frames again normally from an empty buffer.
        c.reset();
        c.feed('k');
        QVERIFY(c.feed(0xC0));
        QVERIFY(c.isComplete());
    }
};

KORVO_TEST(TestLinkPacket)
#include "tst_linkpacket.moc"
