/*
 * Checks the small per-channel byte encodings on their own: relay selection bytes with two flag
 * bits over a channel masked by the variant, temperature mapping bytes, the alarm-enable flag
 * byte, status colour pairs and four-byte channel bit sets. Each slot builds a value, reads its
 * fields back and, where an encoder exists, checks that encoding gives the byte again.
 */
#include "AlarmEnableByte.h"
#include "MemoryEncodings.h"
#include "MemoryVariant.h"
#include "RelaySelectByte.h"
#include "StatusColorByte.h"
#include "TemperatureMapByte.h"
#include "TestRegistry.h"

#include <QTest>

class TestChannelBytes : public QObject
{
    Q_OBJECT
private slots:
    // The low bits name the channel through the variant's mask; the flag bits stay apart.
    void relaySelect_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("raise");
        QTest::addColumn<int>("channel");
        // 0xDF has bits 7 and 6 set and 0x1F below them; Korvo's mask 31 keeps all five low bits,
        // so the channel index is 31.
        QTest::newRow("Korvo raise 32") << 0xDF << int(MemoryVariant::korvo().relayMask()) << true << true << 31;
        // LM6's mask 15 drops bit 4, so the same byte names channel index 15.
        QTest::newRow("LM6 masks bit 4") << 0xDF << int(MemoryVariant::lm6().relayMask()) << true << true << 15;
        QTest::newRow("disabled lower 6") << 0x05 << 31 << false << false << 5;
    }

    void relaySelect()
    {
        QFETCH(int, byte);
        QFETCH(int, mask);
        QFETCH(bool, enabled);
        QFETCH(bool, raise);
        QFETCH(int, channel);
        const RelaySelectByte relay = RelaySelectByte::fromByte(quint8(byte), quint8(mask));
        QCOMPARE(relay.enabled, enabled);
        QCOMPARE(relay.raise, raise);
        QCOMPARE(relay.channel, channel);
        // Re-encoding keeps the two flag bits and only the masked channel bits, so for LM6 0xDF
        // comes back as 0xCF.
        QCOMPARE(relay.toByte(quint8(mask)), quint8((byte & 0xC0) | (byte & mask)));
    }

    void temperatureAndAlarmBytes()
    {
        // The top three bits of 0xE2 are the three flags, and the low bits under mask 31 give
        // channel 2.
        const TemperatureMapByte t = TemperatureMapByte::fromByte(0xE2, 31);
        QVERIFY(t.mapped && t.celsius && t.scale);
        QCOMPARE(t.channel, 2);
        QCOMPARE(t.toByte(31), quint8(0xE2));
        // Clearing the second flag removes bit 6: 0x80, 0x20 and channel 3 make 0xA3.
        QCOMPARE((TemperatureMapByte{true, false, true, 3}.toByte(15)), quint8(0xA3));

        AlarmEnableByte alarm{0x60}; // the unused bits 5 and 6 are kept
        alarm.set(AlarmEnableByte::Monitored, true);
        alarm.set(AlarmEnableByte::HighCritical, true);
        // The two flags add 0x88, bits 7 and 3, to the untouched 0x60.
        QCOMPARE(alarm.value, quint8(0xE8));
        alarm.set(AlarmEnableByte::HighCritical, false);
        QVERIFY(!alarm.has(AlarmEnableByte::HighCritical));
        QVERIFY(alarm.has(AlarmEnableByte::Monitored));
    }

    void statusColours()
    {
        QCOMPARE(StatusColorByte::names().size(), 10);
        QCOMPARE(StatusColorByte::names().at(StatusColorByte::onColor(StatusColorByte::Default)), QStringLiteral("Green"));
        QCOMPARE(StatusColorByte::names().at(StatusColorByte::offColor(StatusColorByte::Default)), QStringLiteral("Blue"));
        // The first argument goes to the high nibble: 8 and 1 give 0x81.
        QCOMPARE(StatusColorByte::make(8, 1), quint8(0x81));
        // 0x81 has both nibbles within 8 and is kept; 0x19 carries a nibble of 9 and comes back as
        // Default.
        QCOMPARE(StatusColorByte::repaired(0x81), quint8(0x81));
        QCOMPARE(StatusColorByte::repaired(0x19), StatusColorByte::Default);
    }

    // Channel 17 is bit 0 of byte 2; channels outside the four bytes name no bit.
    void channelBits()
    {
        // Index 16 is byte 16 / 8 = 2, bit 16 % 8 = 0; indexes 32 and -1 fall outside the 32 bits
        // and leave the array as it was.
        std::array<quint8, 4> bits{};
        MemoryEncodings::setChannelBit(bits, 16, true);
        MemoryEncodings::setChannelBit(bits, 32, true);
        MemoryEncodings::setChannelBit(bits, -1, true);
        QCOMPARE(bits, (std::array<quint8, 4>{0, 0, 1, 0}));
        QVERIFY(MemoryEncodings::channelBit(bits, 16));
        QVERIFY(!MemoryEncodings::channelBit(bits, 17));
        // Reading index 40, past the four bytes, gives false.
        QVERIFY(!MemoryEncodings::channelBit(bits, 40));
    }
};

KORVO_TEST(TestChannelBytes)
#include "tst_channelbytes.moc"
