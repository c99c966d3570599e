/*
 * Checks the frame encoder and decoder against exact wire bytes, and the unit's four-byte float
 * encoding against worked values. decodeAll feeds the decoder one byte at a time, as a serial line
 * would, and sorts each event into frames with their checksum verdict or raw bytes outside frames.
 * The vectors show the frame layout: a 0xC0 flag, then the body with 0xC0 sent as DB DC and 0xDB
 * sent as DB DD. A 16-bit sum of the body bytes follows, low byte first and escaped the same way,
 * and a closing flag ends the frame.
 */
#include "FrameDecoder.h"
#include "FrameEncoder.h"
#include "TestRegistry.h"
#include "UnitFloat.h"

#include <QTest>

namespace {

struct Decoded
{
    QList<QByteArray> frames;
    QList<bool> checksums;
    QByteArray raw;
};

// Frames and their checksum verdicts go into parallel lists, so frames[i] pairs with checksums[i];
// bytes outside any frame come out as Raw events.
Decoded decodeAll(FrameDecoder &d, const QByteArray &wire)
{
    Decoded out;
    for (char c : wire) {
        switch (d.push(c)) {
        case FrameDecoder::Event::Frame:
            out.frames.append(d.body());
            out.checksums.append(d.checksumOk());
            break;
        case FrameDecoder::Event::Raw:
            out.raw.append(d.raw());
            break;
        case FrameDecoder::Event::None:
            break;
        }
    }
    return out;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestSimFraming : public QObject
{
    Q_OBJECT
private slots:
    void encodesWireBytes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("status only") << QByteArray("k") << hex("c06b6b00c0");
        // 0xC0 + 0xDB = 0x19B, which gives the checksum bytes 9B 01 after the escaped body.
        QTest::newRow("flag and escape in the body") << hex("c0db") << hex("c0dbdcdbdd9b01c0");
        // 0x6B + 0x55 = 0xC0: the low checksum byte itself needs escaping.
        QTest::newRow("checksum byte escaped") << hex("6b55") << hex("c06b55dbdc00c0");
        // 3 × 0xFF = 0x2FD, sent as FD 02: the carry is kept in the high byte.
        QTest::newRow("sum past 255") << QByteArray(3, char(0xFF)) << hex("c0fffffffd02c0");
    }
    void encodesWireBytes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, wire);
        QCOMPARE(FrameEncoder::encode(body).toHex(' '), wire.toHex(' '));
        FrameDecoder d;
        const Decoded back = decodeAll(d, wire);
        // Decoding the expected wire must give back exactly the one body, with a good checksum.
        QCOMPARE(back.frames, QList<QByteArray>{body});
        QCOMPARE(back.checksums, QList<bool>{true});
    }

    void separatesFramesFromRawBytes()
    {
        FrameDecoder d;
        // Modem text, a frame, an empty frame (two flags), a frame with a wrong checksum, more text.
        const QByteArray wire = "AT\r" + FrameEncoder::encode("k") + hex("c0c0") + FrameEncoder::encode("x", 1) + "U";
        const Decoded out = decodeAll(d, wire);
        // Two flags in a row yield no event at all. The frame encoded with a second argument still
        // delivers its body, but its checksum is flagged false.
        QCOMPARE(out.raw, QByteArray("AT\rU"));
        QCOMPARE(out.frames, (QList<QByteArray>{"k", "x"}));
        QCOMPARE(out.checksums, (QList<bool>{true, false}));
        QVERIFY(!d.inFrame());
    }

    void keepsBrokenEscapesAsSent()
    {
        FrameDecoder d;
        const QByteArray body = hex("db41");  // 0xDB followed by a byte that is no escape
        // A lone 0xDB followed by a byte that is no escape stays in the body as sent, and the sum
        // covers both kept bytes: 0xDB + 0x41 = 0x11C, sent as 1C 01.
        const unsigned sum = 0xDB + 0x41;
        const QByteArray wire = hex("c0db41") + char(sum & 0xFF) + char(sum >> 8) + hex("c0");
        const Decoded out = decodeAll(d, wire);
        QCOMPARE(out.frames, QList<QByteArray>{body});
        QCOMPARE(out.checksums, QList<bool>{true});
    }

    void dropsOverlongFrameAndResynchronises()
    {
        FrameDecoder d;
        // The MaxFrame + 10 bytes between flags are discarded without a trace, neither as a frame
        // nor as raw bytes, and the next encoded frame still decodes.
        const QByteArray wire = hex("c0") + QByteArray(FrameDecoder::MaxFrame + 10, 'a') + hex("c0")
                                + FrameEncoder::encode("k");
        const Decoded out = decodeAll(d, wire);
        QCOMPARE(out.frames, QList<QByteArray>{"k"});
        QVERIFY(out.raw.isEmpty());
    }

    void shortFrameNeverValidates()
    {
        FrameDecoder d;
        // One byte between flags cannot hold the two checksum bytes, so the frame is reported with
        // an empty body and a failed checksum.
        const Decoded out = decodeAll(d, hex("c06bc0"));
        QCOMPARE(out.checksums, QList<bool>{false});
        QVERIFY(out.frames.first().isEmpty());
    }

    void resetForgetsHalfFrame()
    {
        FrameDecoder d;
        decodeAll(d, hex("c04142"));
        QVERIFY(d.inFrame());
        // reset drops the two buffered bytes, so the following encoded frame is the only one
        // reported.
        d.reset();
        QCOMPARE(decodeAll(d, FrameEncoder::encode("k")).frames, QList<QByteArray>{"k"});
    }

    void unitFloatMatchesWorkedExamples_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1.0") << 1.0f << hex("7f000000");
        QTest::newRow("-2.5") << -2.5f << hex("80a00000");
        QTest::newRow("100") << 100.0f << hex("85480000");
        QTest::newRow("25.5") << 25.5f << hex("834c0000");
        QTest::newRow("0.1") << 0.1f << hex("7b4cccce");
        QTest::newRow("0") << 0.0f << hex("00000000");
    }
    void unitFloatMatchesWorkedExamples()
    {
        QFETCH(float, value);
        QFETCH(QByteArray, bytes);
        // Both directions are checked, so each row must round-trip to the identical float.
        QCOMPARE(UnitFloat::encode(value).toHex(' '), bytes.toHex(' '));
        QCOMPARE(UnitFloat::decode(bytes), value);
    }

    void unitFloatRefusesWhatIsNoNumber()
    {
        // Input that cannot be decoded reads as 0 instead of failing.
        QCOMPARE(UnitFloat::decode(hex("ffffffff")), 0.0f);  // erased memory
        QCOMPARE(UnitFloat::decode(hex("7f00")), 0.0f);      // too short
    }
};

KORVO_TEST(TestSimFraming)
#include "tst_SimFraming.moc"
