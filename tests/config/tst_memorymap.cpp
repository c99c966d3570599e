/*
 * Checks the unit memory maps that drive transfers: how many items each variant and chassis count
 * reads, where each entry sits, that no two items share a byte, where factory copies go, the
 * per-variant constants, and the last channel a scope covers. Maps come from the Load builders or
 * from TransferScope, and each keeps its items beside parallel address and size lists that must
 * agree. Identifier 0 selects Korvo, and every other identifier used here selects LM6.
 */
#include "MemoryVariant.h"
#include "TestRegistry.h"
#include "TransferScope.h"
#include "UnitMemoryMap.h"

#include <QTest>

#include <algorithm>

// Lets ItemId serve as a data column in entries_data.
Q_DECLARE_METATYPE(ItemId)

namespace {

constexpr int Korvo = 0;
constexpr int LM6 = 8;

// Every item of one memory that a unit of `hardwareId` can hold: its configuration items with
// every label block, and the event area.
std::vector<MemoryItem> everyItemOf(int hardwareId, UnitMemory memory)
{
    if (memory == UnitMemory::EEProm)
        return UnitMemoryMap::eeprom(hardwareId).transferItems();
    // Three chassis gives every label block; the event area, built separately, is appended so the
    // overlap check covers it too.
    std::vector<MemoryItem> items = UnitMemoryMap::seeprom(hardwareId, 3).transferItems();
    const auto events = UnitMemoryMap::LoadSEEPromAddrEvents(hardwareId).transferItems();
    items.insert(items.end(), events.begin(), events.end());
    return items;
}

} // namespace

class TestUnitMemoryMap : public QObject
{
    Q_OBJECT
private slots:
    void transferCounts_data()
    {
        QTest::addColumn<int>("hardwareId");
        QTest::addColumn<int>("expansions");
        QTest::addColumn<bool>("allChannels");
        QTest::addColumn<int>("eepromReads");
        QTest::addColumn<int>("seepromReads");
        // Korvo always reads 48 EEPROM items; its serial-EEPROM count is 28 plus 8 per chassis: 0
        // gives 28, 1 gives 36, 3 gives 52.
        QTest::newRow("Korvo, no chassis") << Korvo << 0 << false << 48 << 28;
        QTest::newRow("Korvo, one chassis") << Korvo << 1 << false << 48 << 36;
        QTest::newRow("Korvo, three chassis") << Korvo << 3 << false << 48 << 52;
        // All channels gives the full 52 even with one chassis, and nine chassis are capped at the
        // same 52.
        QTest::newRow("Korvo, one chassis, 32 channels") << Korvo << 1 << true << 48 << 52;
        QTest::newRow("Korvo reporting too many chassis") << Korvo << 9 << false << 48 << 52;
        // LM6 reads 33 EEPROM and 8 serial-EEPROM items whatever the chassis or channel settings.
        QTest::newRow("LM6") << LM6 << 0 << false << 33 << 8;
        QTest::newRow("LM6, 32 channels") << LM6 << 0 << true << 33 << 8;
        QTest::newRow("unknown identifier counts as LM6") << 5 << 0 << false << 33 << 8;
    }

    void transferCounts()
    {
        QFETCH(int, hardwareId);
        QFETCH(int, expansions);
        QFETCH(bool, allChannels);
        QFETCH(int, eepromReads);
        QFETCH(int, seepromReads);
        const TransferScope scope{hardwareId, expansions, allChannels};
        QCOMPARE(int(scope.eepromMap().transferItems().size()), eepromReads);
        QCOMPARE(int(scope.seepromMap().transferItems().size()), seepromReads);
    }

    // Both lists run side by side; an LM6 map keeps the two absent version entries in place.
    void listsAndAbsentEntries()
    {
        const UnitMemoryMap lm6 = UnitMemoryMap::LoadLM6EEPromAddr();
        // 35 entries, two more than the 33 LM6 transfers; the two version entries sit at 1024, one
        // past the last EEPROM byte, where itemAt finds nothing.
        QCOMPARE(lm6.items().size(), std::size_t(35));
        QCOMPARE(lm6.addresses().size(), lm6.sizes().size());
        QCOMPARE(lm6.addresses().at(11), 1024);
        QCOMPARE(lm6.addresses().at(12), 1024);
        QCOMPARE(lm6.items().at(11).id, ItemId::FirmWareVersionMajor);
        QVERIFY(!lm6.itemAt(1024));
        QCOMPARE(UnitMemoryMap::LoadLM6SEEPromAddr().absentAddress(), 8192);
        // The absent address differs by variant: 8192 for LM6's serial EEPROM, 1024 for Korvo's.
        QCOMPARE(UnitMemoryMap::LoadKorvoSEEPromAddr(0).absentAddress(), 1024);
    }

    void entries_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<int>("position");
        QTest::addColumn<ItemId>("id");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("upload");
        // Transfer order is not address order: the start-dialling timer sits after the others.
        QTest::newRow("Korvo EE 20") << "korvo-ee" << 19 << ItemId::StartDialingTMR << 0 << 78 << 2 << true;
        QTest::newRow("Korvo EE 29") << "korvo-ee" << 28 << ItemId::TemperatureScalar << 0 << 1012 << 4 << true;
        QTest::newRow("Korvo EE 36") << "korvo-ee" << 35 << ItemId::RelayRestrict << 0 << 108 << 8 << true;
        QTest::newRow("Korvo EE 47") << "korvo-ee" << 46 << ItemId::DTMFPW << 0 << 889 << 55 << false;
        QTest::newRow("Korvo EE 48") << "korvo-ee" << 47 << ItemId::SERIALPW << 0 << 944 << 68 << false;
        // ExpansionCount and both access-code tables are downloaded but not uploaded.
        QTest::newRow("Korvo EE 8") << "korvo-ee" << 7 << ItemId::ExpansionCount << 0 << 17 << 1 << false;
        // LM6 EEPROM entries at 309, 314 and 418 hold the colours, scales and closure times that
        // download into the serial-EEPROM image, and none are uploaded.
        QTest::newRow("LM6 EE 19") << "lm6-ee" << 18 << ItemId::StatusColors << 0 << 309 << 4 << false;
        QTest::newRow("LM6 EE 28") << "lm6-ee" << 27 << ItemId::MeterMinScale << 0 << 314 << 32 << false;
        QTest::newRow("LM6 EE 35") << "lm6-ee" << 34 << ItemId::StatusClosureTimeNC << 0 << 418 << 8 << false;
        QTest::newRow("LM6 EE 16") << "lm6-ee" << 15 << ItemId::MeterScalar << 0 << 33 << 32 << true;
        // Phone block index 4 ends at 1546 + 128 = 1674, where the dial-out list begins.
        QTest::newRow("Korvo SEE phones 5") << "korvo-see-1" << 10 << ItemId::DialOutPHNums << 4 << 1546 << 128 << true;
        QTest::newRow("Korvo SEE dial list") << "korvo-see-1" << 11 << ItemId::ChanDialOutList << 0 << 1674 << 160 << true;
        // With one chassis every label area gives two blocks, in ascending order at its place.
        QTest::newRow("Korvo SEE meter labels 0") << "korvo-see-1" << 14 << ItemId::MeterLabels << 0 << 4906 << 128 << true;
        // Each further block starts 128 bytes on: 4906 + 128 = 5034.
        QTest::newRow("Korvo SEE meter labels 1") << "korvo-see-1" << 15 << ItemId::MeterLabels << 1 << 5034 << 128 << true;
        QTest::newRow("Korvo SEE status labels 0") << "korvo-see-1" << 16 << ItemId::StatusLabels << 0 << 5418 << 128 << true;
        QTest::newRow("Korvo SEE site label") << "korvo-see-1" << 30 << ItemId::SiteLabel << 0 << 7978 << 16 << true;
        QTest::newRow("Korvo SEE last") << "korvo-see-1" << 35 << ItemId::LatchedRelayLowerOFFLabels << 0 << 8410 << 128 << true;
        QTest::newRow("Korvo SEE status off 3") << "korvo-see-3" << 29 << ItemId::StatusOFFLabels << 3 << 9434 << 128 << true;
        QTest::newRow("LM6 SEE unit labels") << "lm6-see" << 2 << ItemId::MeterUnitLabels << 0 << 2720 << 80 << true;
        QTest::newRow("LM6 SEE lower labels") << "lm6-see" << 7 << ItemId::LowerRelayLabels << 0 << 3096 << 72 << true;
        // Korvo's event area ends at 4890 + 16 = 4906, the first byte of the meter labels.
        QTest::newRow("Korvo events starts 3") << "korvo-ev" << 5 << ItemId::EventStartTimes << 3 << 2970 << 128 << true;
        QTest::newRow("Korvo events actions 7") << "korvo-ev" << 13 << ItemId::EventActions << 7 << 4666 << 224 << true;
        QTest::newRow("Korvo events enable") << "korvo-ev" << 14 << ItemId::EventEnableBits << 0 << 4890 << 16 << true;
        QTest::newRow("LM6 events durations") << "lm6-ev" << 0 << ItemId::EventDurations << 0 << 0 << 128 << true;
        QTest::newRow("LM6 events actions 0") << "lm6-ev" << 6 << ItemId::EventActions << 0 << 768 << 224 << true;
        QTest::newRow("LM6 events enable") << "lm6-ev" << 14 << ItemId::EventEnableBits << 0 << 2560 << 16 << true;
    }

    void entries()
    {
        QFETCH(QString, map);
        QFETCH(int, position);
        const UnitMemoryMap built = map == "korvo-ee"      ? UnitMemoryMap::LoadKorvoEEPromAddr()
                                    : map == "lm6-ee"      ? UnitMemoryMap::LoadLM6EEPromAddr()
                                    : map == "korvo-see-1" ? UnitMemoryMap::LoadKorvoSEEPromAddr(1)
                                    : map == "korvo-see-3" ? UnitMemoryMap::LoadKorvoSEEPromAddr(3)
                                    : map == "lm6-see"     ? UnitMemoryMap::LoadLM6SEEPromAddr()
                                    : map == "korvo-ev"    ? UnitMemoryMap::LoadSEEPromAddrEvents(Korvo)
                                                           : UnitMemoryMap::LoadSEEPromAddrEvents(LM6);
        QVERIFY(position < int(built.items().size()));
        QFETCH(ItemId, id);
        QFETCH(int, index);
        QFETCH(int, address);
        QFETCH(int, size);
        QFETCH(bool, upload);
        const MemoryItem &item = built.items().at(std::size_t(position));
        QCOMPARE(itemName(item.id), itemName(id));
        QCOMPARE(item.index, index);
        QCOMPARE(item.address, address);
        QCOMPARE(item.length, size);
        QCOMPARE(item.upload, upload);
        // The parallel address and size lists must agree with the item at the same position.
        QCOMPARE(built.addresses().at(position), address);
        QCOMPARE(built.sizes().at(position), size);
    }

    // The map of a variant, events included, never places two items on the same byte, keeps the
    // EEPROM items inside the EEPROM, and fits every address in two bytes and every size in one.
    void itemsDoNotOverlap_data()
    {
        QTest::addColumn<int>("hardwareId");
        QTest::addColumn<int>("memory");
        QTest::newRow("Korvo EEPROM") << Korvo << int(UnitMemory::EEProm);
        QTest::newRow("Korvo serial EEPROM") << Korvo << int(UnitMemory::SEEProm);
        QTest::newRow("LM6 EEPROM") << LM6 << int(UnitMemory::EEProm);
        QTest::newRow("LM6 serial EEPROM") << LM6 << int(UnitMemory::SEEProm);
    }

    void itemsDoNotOverlap()
    {
        QFETCH(int, hardwareId);
        QFETCH(int, memory);
        std::vector<MemoryItem> items = everyItemOf(hardwareId, UnitMemory(memory));
        // Once sorted by start, checking each item against the one before is enough, since any
        // overlap would show between neighbours.
        std::sort(items.begin(), items.end(), [](const MemoryItem &a, const MemoryItem &b) { return a.address < b.address; });
        for (std::size_t i = 0; i < items.size(); ++i) {
            const MemoryItem &item = items[i];
            // Sizes must be non-zero and fit one byte; EEPROM items end by 1024, serial-EEPROM
            // items by 65536, the range of a two-byte address.
            QVERIFY(item.length > 0 && item.length <= 255);
            QVERIFY(item.address + item.length <= (memory == int(UnitMemory::EEProm) ? 1024 : 65536));
            if (i > 0)
                QVERIFY2(items[i - 1].address + items[i - 1].length <= item.address,
                         qPrintable(itemName(items[i - 1].id) + " runs into " + itemName(item.id)));
        }
    }

    void factoryCopies()
    {
        // The Korvo scalar at EEPROM 1012 has its factory copy in serial EEPROM at 22176 + 1012 =
        // 23188, with the same length.
        const MemoryItem scalar = *UnitMemoryMap::LoadKorvoEEPromAddr().itemAt(1012);
        const MemoryItem copy = UnitMemoryMap::factoryCopy(scalar);
        QCOMPARE(copy.memory, UnitMemory::SEEProm);
        QCOMPARE(copy.address, 22176 + 1012);
        QCOMPARE(copy.length, 4);
        const UnitMemoryMap threeChassis = UnitMemoryMap::LoadKorvoSEEPromAddr(3);
        const MemoryItem lastBlock = threeChassis.items().at(29);
        // Serial-EEPROM items are offset by 23200, so the three-chassis block at 9434 copies to
        // 32634; 22176 + 1024 is exactly 23200, so the two copy areas meet with no gap.
        QCOMPARE(UnitMemoryMap::factoryCopy(lastBlock).address, 23200 + 9434);
        // The EEPROM copies end before the serial-EEPROM copies begin.
        QVERIFY(22176 + 1024 <= 23200);
    }

    void variantConstants()
    {
        const MemoryVariant &korvo = MemoryVariant::forHardwareId(0);
        const MemoryVariant &lm6 = MemoryVariant::forHardwareId(8);
        // Identifier 3 resolves to the very LM6 object, compared by address.
        QCOMPARE(&MemoryVariant::forHardwareId(3), &lm6);
        // Korvo items span 32 channels and LM6 items 8; the relay masks 31 and 15 keep five and
        // four channel bits.
        QCOMPARE(korvo.channelsPerItem(), 32);
        QCOMPARE(lm6.channelsPerItem(), 8);
        QCOMPARE(korvo.relayMask(), quint8(31));
        QCOMPARE(lm6.relayMask(), quint8(15));
        QCOMPARE(korvo.firmwareUpdateModeAddress(), 93);
        QCOMPARE(lm6.firmwareUpdateModeAddress(), 0);
        QCOMPARE(korvo.baudRateAddress(), 106);
        QCOMPARE(lm6.baudRateAddress(), 30);
        QCOMPARE(lm6.absentAddress(UnitMemory::EEProm), 1024);
        QCOMPARE(lm6.absentAddress(UnitMemory::SEEProm), 8192);
        QCOMPARE(korvo.absentAddress(UnitMemory::SEEProm), 1024);
        // Korvo uses 16 for every label kind listed; LM6 is shorter for some and 0 for the relay
        // and latched labels.
        const std::pair<ItemId, std::pair<int, int>> lengths[] = {
            {ItemId::MeterLabels, {16, 16}},     {ItemId::SiteLabel, {16, 16}},
            {ItemId::MeterUnitLabels, {16, 10}}, {ItemId::StatusONLabels, {16, 12}},
            {ItemId::LowerRelayLabels, {16, 12}}, {ItemId::RaiseRelayLabels, {16, 0}},
            {ItemId::LatchedRelayLowerONLabels, {16, 0}},
        };
        for (const auto &[id, expected] : lengths) {
            QCOMPARE(korvo.labelLength(id), expected.first);
            QCOMPARE(lm6.labelLength(id), expected.second);
        }
    }

    void lastChannelIndex_data()
    {
        QTest::addColumn<int>("hardwareId");
        QTest::addColumn<int>("expansions");
        QTest::addColumn<bool>("allChannels");
        QTest::addColumn<int>("last");
        // Korvo adds 8 channels per chassis: index 7 alone, 7 + 2 × 8 = 23 with two chassis, and
        // 31 when all channels are set or the chassis count would pass it.
        QTest::newRow("Korvo alone") << Korvo << 0 << false << 7;
        QTest::newRow("Korvo two chassis") << Korvo << 2 << false << 23;
        QTest::newRow("Korvo 32 channels") << Korvo << 1 << true << 31;
        QTest::newRow("Korvo claiming 200 chassis") << Korvo << 200 << false << 31;
        // LM6 stops at index 7 even with all channels set.
        QTest::newRow("LM6") << LM6 << 0 << false << 7;
        QTest::newRow("LM6 32 channels") << LM6 << 0 << true << 7;
    }

    void lastChannelIndex()
    {
        QFETCH(int, hardwareId);
        QFETCH(int, expansions);
        QFETCH(bool, allChannels);
        QFETCH(int, last);
        QCOMPARE((TransferScope{hardwareId, expansions, allChannels}.lastChannelIndex()), last);
    }

    void addressBytesLowFirst()
    {
        MemoryItem item;
        item.address = 0x1F2A;
        // The two-byte address goes low byte first: 0x1F2A becomes 0x2A, 0x1F.
        QCOMPARE(item.addressBytes(), QByteArray("\x2A\x1F", 2));
    }
};

KORVO_TEST(TestUnitMemoryMap)
#include "tst_memorymap.moc"
