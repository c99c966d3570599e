/*
 * Exercises ItemEncoder and ProcessDownloadedData against the memory maps of both variants. A
 * Fixture owns a TempHome whose program is resized to two sites: site 0 holds the images to encode
 * and site 1 receives downloads. roundTrip encodes every transfer item from populated images,
 * downloads the bytes into the fresh site and requires re-encoding to give the same bytes; layouts
 * pins exact byte layouts. The remaining slots check how downloads repair values, respect the
 * scope's channel limit, route LM6 items and reject short or misplaced data.
 */
#include "DownloadedData.h"
#include "ItemEncoder.h"
#include "MemoryEncodings.h"
#include "PopulatedImages.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "UnitKind.h"

#include <QTest>

namespace {

constexpr int Korvo = UnitKind::KorvoHardwareId;
constexpr int LM6 = UnitKind::LM6HardwareId;

// Each int is cut to one char, so 255 becomes the byte 0xFF; expected layouts can then be written
// as decimal lists.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray filled(int count, int value)
{
    return QByteArray(count, char(value));
}

// Linear search for the item with this id and block index; a missing item ends the whole run
// through qFatal.
MemoryItem itemOf(const UnitMemoryMap &map, ItemId id, int index = 0)
{
    for (const MemoryItem &item : map.items())
        if (item.id == id && item.index == index)
            return item;
    qFatal("no such item");
}

// Site 0 holds the images an upload would encode, site 1 those a download fills.
struct Fixture
{
    // Defaults give three expansion chassis and all channels, the widest scope these tests use.
    // Members are built in declaration order, home before scope and encoder, which is what lets
    // the encoder take *home.program here; declaring home after encoder would hand it an unbuilt
    // program.
    explicit Fixture(int hardwareId, int expansions = 3, bool allChannels = true)
        : scope{hardwareId, expansions, allChannels}, encoder(*home.program, scope)
    {
        // Two sites let site 1 receive downloads; site index 2 then names no site.
        home.program->resizeSiteTables(2);
    }

    EEPromImage &ee(int site) { return home.program->siteData(site).eeprom; }
    SEEPromImage &see(int site) { return home.program->siteData(site).seeprom; }

    QByteArray encode(ItemId id, int site = 0, int index = 0)
    {
        const MemoryItem item = itemOf(mapOf(id), id, index);
        return encoder.encode(item, ee(site), see(site));
    }

    DownloadOutcome download(ItemId id, const QByteArray &data, int site = 1, int index = 0)
    {
        const MemoryItem item = itemOf(mapOf(id), id, index);
        return ProcessDownloadedData(*home.program, site, scope, item.memory, data, item.address);
    }

    // Prefers the EEPROM map when it holds the id, otherwise returns the serial-EEPROM map for
    // three chassis, so an id in neither map ends in itemOf's qFatal.
    UnitMemoryMap mapOf(ItemId id) const
    {
        const UnitMemoryMap ee = UnitMemoryMap::eeprom(scope.hardwareId);
        for (const MemoryItem &item : ee.items())
            if (item.id == id)
                return ee;
        return UnitMemoryMap::seeprom(scope.hardwareId, 3);
    }

    TempHome home;
    TransferScope scope;
    ItemEncoder encoder;
};

} // namespace

class TestItemCodecs : public QObject
{
    Q_OBJECT
private slots:
    // Every item of both variants: the bytes encoded from one image, downloaded into another,
    // encode to the same bytes again. The source image differs from a new site's in every
    // item, so a decoder that dropped a field would show.
    void roundTrip_data()
    {
        QTest::addColumn<int>("hardwareId");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("memory");
        for (int hardwareId : {Korvo, LM6}) {
            for (UnitMemory memory : {UnitMemory::EEProm, UnitMemory::SEEProm}) {
                const UnitMemoryMap map = memory == UnitMemory::EEProm ? UnitMemoryMap::eeprom(hardwareId)
                                                                       : UnitMemoryMap::seeprom(hardwareId, 3);
                // Each row carries a position in transferItems, and roundTrip rebuilds the same
                // map to pick the item back out; the row name adds id and block index for reading
                // failures.
                const auto items = map.transferItems();
                for (int i = 0; i < int(items.size()); ++i)
                    QTest::addRow("%s %s %s %d", hardwareId == Korvo ? "Korvo" : "LM6",
                                  qPrintable(memoryName(memory)), qPrintable(itemName(items[std::size_t(i)].id)),
                                  items[std::size_t(i)].index)
                        << hardwareId << i << int(memory);
            }
        }
    }

    void roundTrip()
    {
        QFETCH(int, hardwareId);
        QFETCH(int, position);
        QFETCH(int, memory);
        Fixture f(hardwareId);
        populate(f.ee(0), f.see(0));
        const UnitMemoryMap map = UnitMemory(memory) == UnitMemory::EEProm ? UnitMemoryMap::eeprom(hardwareId)
                                                                           : UnitMemoryMap::seeprom(hardwareId, 3);
        const MemoryItem item = map.transferItems().at(std::size_t(position));

        const QByteArray sent = f.encoder.encode(item, f.ee(0), f.see(0));
        // The encoded length must equal the map's length for the item, so the download below
        // receives a complete item.
        QCOMPARE(sent.size(), item.length);
        const QByteArray fresh = f.encoder.encode(item, f.ee(1), f.see(1));
        // Guards the fixture itself: if populate left this item at the new-site value, the round
        // trip could pass while a decoder ignored the data.
        QVERIFY2(sent != fresh, "the fixture must differ from a new site in this item");

        QCOMPARE(ProcessDownloadedData(*f.home.program, 1, f.scope, item.memory, sent, item.address),
                 DownloadOutcome::Stored);
        QCOMPARE(f.encoder.encode(item, f.ee(1), f.see(1)).toHex(' '), sent.toHex(' '));
        // A complete download writes no row to the message log; only the short answers in
        // badDownloads do.
        QVERIFY(f.home.program->messageLog().rows().empty());
    }

    // Byte layouts the unit depends on.
    void layouts_data()
    {
        QTest::addColumn<int>("hardwareId");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("expected");

        // 300 is 0x012C, sent low byte first as 44, 1.
        QTest::newRow("timer 300") << Korvo << int(ItemId::PowerUPTMR) << 0 << bytes({44, 1});
        QTest::newRow("operation mode: dial-out only") << Korvo << int(ItemId::OperationMode) << 0 << bytes({0x02});
        // Thirty-two four-byte scalars: the two set channels fill eight bytes and the other thirty
        // channels the remaining 120 zero bytes.
        QTest::newRow("float 1.0 and 0.1") << Korvo << int(ItemId::MeterScalar) << 0
                                           << (bytes({0x7F, 0, 0, 0, 0x7B, 0x4C, 0xCC, 0xCE}) + QByteArray(120, '\0'));
        QTest::newRow("channel 17 polarity: byte 2 bit 0") << Korvo << int(ItemId::StatusPolarity) << 0
                                                           << bytes({0, 0, 1, 0});
        QTest::newRow("Korvo latched: 7 lower, 8 raise, 16 raise, 32 raise") << Korvo << int(ItemId::LatchedRelayEnabled)
                                                                            << 0 << bytes({0x89, 0x80});
        // 0x41 is bit 0 for channel 1 and bit 6 for channel 7.
        QTest::newRow("LM6 latched: channels 1 and 7, bit 7 stays clear") << LM6 << int(ItemId::LatchedRelayEnabled) << 0
                                                                            << bytes({0x41});
        // Four lower bytes, then four raise bytes: channel 1 is bit 0 of bytes 0 and 4, channel 32
        // is bit 7 of byte 7.
        QTest::newRow("Korvo restrictions: lower 1, raise 1 and 32") << Korvo << int(ItemId::RelayRestrict) << 0
                                                                    << bytes({1, 0, 0, 0, 1, 0, 0, 0x80});
        QTest::newRow("LM6 restrictions: lower only") << LM6 << int(ItemId::RelayRestrict) << 0 << bytes({0x01});
        // Five records of 11 bytes. 36 is 0x24 and downloadsIntoTheImages reads 52 (0x34) as level
        // 3 with four digits, so the high nibble holds the level and the low nibble the digit
        // count; the digits follow, and the rest of the record and the four unused records are
        // zero.
        QTest::newRow("telephone code level 2, 1234") << Korvo << int(ItemId::DTMFPW) << 0
                                                      << (bytes({36, 1, 2, 3, 4}) + QByteArray(50, '\0'));
        // Four 17-byte records, each a length byte and up to 16 characters: here 2, "ab", then
        // zeros to 68 bytes.
        QTest::newRow("computer code of two characters") << LM6 << int(ItemId::SERIALPW) << 0
                                                         << (bytes({2, 'a', 'b'}) + QByteArray(65, '\0'));
        // An empty 16-byte label slot is one zero byte and fifteen 0xFF bytes; six of them fill
        // channels 19 to 24.
        QByteArray emptyLabels;
        for (int j = 0; j < 6; ++j)
            emptyLabels += bytes({0}) + filled(15, 255);
        // Block 2 covers channels 17 to 24; a short label ends with a zero and 0xFF padding, while
        // a 16-character label fills its slot with no terminator.
        QTest::newRow("labels of 3 and 16 characters, then empty ones") << Korvo << int(ItemId::MeterLabels) << 2
            << (QByteArray("ABC") + bytes({0}) + filled(12, 255) + QByteArray("Sixteen chars!!!") + emptyLabels);
        // Four 32-byte slots per block. 135 is 128 plus 7: the top bit goes with the enabled
        // number and the low bits count the seven digits of "555-1234" without its dash; 15 ends
        // the digits and 0xFF pads the slot. The disabled empty slots start 0, 15.
        QTest::newRow("phone 555-1234 enabled") << Korvo << int(ItemId::DialOutPHNums) << 0
                                                << (bytes({135, 5, 5, 5, 1, 2, 3, 4, 15}) + filled(23, 255)
                                                    + bytes({0, 15}) + filled(30, 255)
                                                    + bytes({0, 15}) + filled(30, 255)
                                                    + bytes({0, 15}) + filled(30, 255));
        // Five entries per channel over 32 channels, so channel 17 starts at 16 × 5 = 80; every
        // other entry of this fresh site encodes as 20.
        QTest::newRow("channel 17 dial-out entries") << Korvo << int(ItemId::ChanDialOutList) << 0
                                                     << (filled(80, 20) + bytes({3, 4, 20, 20, 19}) + filled(75, 20));
    }

    void layouts()
    {
        QFETCH(int, hardwareId);
        QFETCH(int, item);
        QFETCH(int, index);
        QFETCH(QByteArray, expected);
        Fixture f(hardwareId);
        EEPromImage &ee = f.ee(0);
        SEEPromImage &see = f.see(0);
        // Starting from a default image means only the fields set below shape the expected bytes.
        ee = EEPromImage{};
        ee.PowerUPTMR = 300;
        ee.RemoteLocalExit = false;
        ee.DialOutEnabled = true;
        ee.GlobalAlarmEnabled = false;
        ee.AudioCTRLEnabled = false;
        ee.MeterScalar[0] = 1.0f;
        ee.MeterScalar[1] = 0.1f;
        ee.StatusPolarity = {};
        MemoryEncodings::setChannelBit(ee.StatusPolarity, 16, true);
        ee.LatchedRelayEnabledLower[0] = true; // channel 1: LM6 bit 0, not latch-capable on Korvo
        ee.LatchedRelayEnabledLower[6] = true;
        ee.LatchedRelayEnabledLower[7] = hardwareId == LM6; // LM6 never sends channel 8
        ee.LatchedRelayEnabledRaise[7] = true;
        ee.LatchedRelayEnabledRaise[15] = true;
        ee.LatchedRelayEnabledRaise[31] = true;
        ee.RelayRestrictLower[0] = true;
        ee.RelayRestrictRaise[0] = true;
        ee.RelayRestrictRaise[31] = true;
        ee.DTMFPW[0] = AccessCodeRecords::toStored(QStringLiteral("2_1234"));
        ee.SERIALPW[0] = AccessCodeRecords::toStored(QStringLiteral("ab"));
        see.MeterLabels[16] = QStringLiteral("ABC");
        see.MeterLabels[17] = QStringLiteral("Sixteen chars!!!");
        for (int c = 18; c < 24; ++c)
            see.MeterLabels[std::size_t(c)].clear();
        // Clearing every number leaves slot 0 as the only set phone.
        see.DialOutPHNums = {};
        see.DialOutPHNums[0] = QStringLiteral("555-1234");
        see.DialOutPHNumsEN[0] = 1;
        see.ChanDialOutList[16] = {3, 4, 20, 20, 19};

        QCOMPARE(f.encode(ItemId(item), 0, index).toHex(' '), expected.toHex(' '));
    }

    void downloadsIntoTheImages()
    {
        Fixture f(Korvo);
        SEEPromImage &see = f.see(1);
        EEPromImage &ee = f.ee(1);

        // Telephone record 52: level 3 and four digits; "*" travels as 10.
        QCOMPARE(f.download(ItemId::DTMFPW, bytes({52, 1, 10, 3, 4, 9}) + QByteArray(49, '\0')), DownloadOutcome::Stored);
        QCOMPARE(AccessCodeRecords::fromStored(ee.DTMFPW[0]), QStringLiteral("3_1*34"));
        // The all-zero second record reads back as level 0 with no digits.
        QCOMPARE(AccessCodeRecords::fromStored(ee.DTMFPW[1]), QStringLiteral("0_"));

        // Colour bytes with a nibble above 8 become ON green, OFF blue.
        QByteArray colours = filled(32, 0x18);
        colours[0] = char(0x91);
        colours[1] = char(0x1F);
        colours[2] = char(0x88);
        QCOMPARE(f.download(ItemId::StatusColors, colours), DownloadOutcome::Stored);
        // 70 is the default pair: 0x91 has a high nibble of 9 and 0x1F a low nibble of 15, so both
        // are replaced, while 0x88 and 0x18 stay within 8 and are kept.
        QCOMPARE(see.StatusColors[0], quint8(70));
        QCOMPARE(see.StatusColors[1], quint8(70));
        QCOMPARE(see.StatusColors[2], quint8(0x88));
        QCOMPARE(see.StatusColors[31], quint8(0x18));

        // A label that comes back empty keeps its text; block 2 holds channels 17 to 24.
        QByteArray block = filled(128, 255);
        block.replace(0, 4, QByteArray("Fan\0", 4));
        // The slot at offset 16, channel 18, starts with a zero, so its default name stays; the
        // last slot, all 0xFF, keeps its name the same way.
        block[16] = '\0';
        QCOMPARE(f.download(ItemId::StatusLabels, block, 1, 2), DownloadOutcome::Stored);
        QCOMPARE(see.StatusLabels[16], QStringLiteral("Fan"));
        QCOMPARE(see.StatusLabels[17], QStringLiteral("Status 18"));
        QCOMPARE(see.StatusLabels[23], QStringLiteral("Status 24"));

        // Latched labels go to the latch-capable channels.
        QByteArray latched = filled(128, 255);
        // Slot 1 goes to channel index 7 and slot 7 to index 31, the second and eighth entries of
        // the Korvo latch-capable list.
        latched.replace(16, 3, "Two");
        latched.replace(112, 5, "Eight");
        QCOMPARE(f.download(ItemId::LatchedRelayRaiseONLabels, latched), DownloadOutcome::Stored);
        QCOMPARE(see.LatchedRelayRaiseONLabels[7], QStringLiteral("Two"));
        QCOMPARE(see.LatchedRelayRaiseONLabels[31], QStringLiteral("Eight"));

        // An empty site label keeps the site's name.
        QCOMPARE(f.download(ItemId::SiteLabel, bytes({0}) + filled(15, 255)), DownloadOutcome::Stored);
        // Site index 1 carries the default name Site_2.
        QCOMPARE(see.SiteLabel, QStringLiteral("Site_2"));

        // Phone fields of 255 only are empty numbers.
        see.DialOutPHNums[5] = QStringLiteral("123");
        QCOMPARE(f.download(ItemId::DialOutPHNums, filled(128, 255), 1, 1), DownloadOutcome::Stored);
        QCOMPARE(see.DialOutPHNums[5], QString());
    }

    // Meter unit indexes and dial-out lists stop at the last channel of the scope.
    void channelLimit()
    {
        // One chassis without all channels puts the last channel at index 15.
        Fixture f(Korvo, 1, false);
        QCOMPARE(f.download(ItemId::MeterUnitIndex, filled(32, 7)), DownloadOutcome::Stored);
        QCOMPARE(f.ee(1).MeterUnitIndex[15], quint8(7));
        // Index 16 lies past the scope and keeps its earlier value 2.
        QCOMPARE(f.ee(1).MeterUnitIndex[16], quint8(2));
        QCOMPARE(f.download(ItemId::ChanDialOutList, filled(160, 4)), DownloadOutcome::Stored);
        QCOMPARE(f.see(1).ChanDialOutList[15][4], quint8(4));
        // Channel index 15 takes all five bytes, while index 16 keeps 20 in its first entry.
        QCOMPARE(f.see(1).ChanDialOutList[16][0], quint8(20));
        // Other per-channel items take every channel that arrived.
        QCOMPARE(f.download(ItemId::MeterMode, filled(32, 3)), DownloadOutcome::Stored);
        QCOMPARE(f.ee(1).MeterMode[31], quint8(3));
        // Every label block decodes, whatever chassis the scope has.
        QCOMPARE(f.download(ItemId::MeterLabels, QByteArray("Far\0", 4) + filled(124, 255), 1, 3), DownloadOutcome::Stored);
        // Block 3 covers channels 25 to 32, beyond this scope's 16, yet decodes.
        QCOMPARE(f.see(1).MeterLabels[24], QStringLiteral("Far"));
    }

    // LM6 keeps scales, auto-fix settings and colours in its EEPROM; they land in the
    // serial-EEPROM image. The same address on Korvo is another item.
    void lm6Routing()
    {
        Fixture lm6(LM6, 0, false);
        QByteArray scales;
        for (int c = 0; c < 8; ++c)
            scales += MemoryEncodings::floatBytes(-1.0f - c);
        // LM6 EEPROM address 314 holds eight four-byte minimum scales; indexes from 8 on keep 0.
        QCOMPARE(ProcessDownloadedData(*lm6.home.program, 1, lm6.scope, UnitMemory::EEProm, scales, 314),
                 DownloadOutcome::Stored);
        QCOMPARE(lm6.see(1).MeterMinScale[7], -8.0f);
        QCOMPARE(lm6.see(1).MeterMinScale[8], 0.0f);
        // Address 309 holds four colour bytes for channel indexes 0 to 3; index 4 keeps the
        // default 70.
        QCOMPARE(ProcessDownloadedData(*lm6.home.program, 1, lm6.scope, UnitMemory::EEProm, bytes({0x12, 0x34, 0x56, 0x78}), 309),
                 DownloadOutcome::Stored);
        QCOMPARE(lm6.see(1).StatusColors[3], quint8(0x78));
        QCOMPARE(lm6.see(1).StatusColors[4], quint8(70));
        // 0x81 at address 32 sets lower restrictions for channel indexes 0 and 7 (bits 0 and 7);
        // LM6 carries only a lower byte, so raise stays clear.
        QCOMPARE(ProcessDownloadedData(*lm6.home.program, 1, lm6.scope, UnitMemory::EEProm, bytes({0x81}), 32),
                 DownloadOutcome::Stored);
        QVERIFY(lm6.ee(1).RelayRestrictLower[7]);
        QVERIFY(!lm6.ee(1).RelayRestrictRaise[0]);

        Fixture korvo(Korvo);
        // On Korvo address 309 starts a 32-byte per-channel item that lands in MeterMultChannel,
        // leaving the colours at their default.
        QCOMPARE(ProcessDownloadedData(*korvo.home.program, 1, korvo.scope, UnitMemory::EEProm, filled(32, 5), 309),
                 DownloadOutcome::Stored);
        QCOMPARE(korvo.ee(1).MeterMultChannel[0], quint8(5));
        QCOMPARE(korvo.see(1).StatusColors[0], quint8(70));
    }

    // A short answer changes nothing and is reported; an address that starts no item, or a
    // site that does not exist, is ignored.
    void badDownloads()
    {
        Fixture f(Korvo);
        // A copy taken before the failed downloads, to show they changed nothing.
        const EEPromImage before = f.ee(1);
        // 7 of RelayRestrict's 8 bytes, an empty answer and 67 of SERIALPW's 68 bytes each return
        // TooShort.
        QCOMPARE(f.download(ItemId::RelayRestrict, filled(7, 255)), DownloadOutcome::TooShort);
        QCOMPARE(f.download(ItemId::HighAlarmC, QByteArray()), DownloadOutcome::TooShort);
        QCOMPARE(f.download(ItemId::SERIALPW, filled(67, 1)), DownloadOutcome::TooShort);
        QCOMPARE(f.ee(1).RelayRestrictRaise, before.RelayRestrictRaise);
        QCOMPARE(f.ee(1).HighAlarmC, before.HighAlarmC);
        QCOMPARE(f.ee(1).SERIALPW, before.SERIALPW);
        const auto &rows = f.home.program->messageLog().rows();
        // One log row per short download, with the site name as source and the item, memory,
        // address and byte counts in the text.
        QCOMPARE(int(rows.size()), 3);
        QCOMPARE(rows.front().source, QStringLiteral("Site_2"));
        QCOMPARE(rows.front().message,
                 QStringLiteral("Downloaded RelayRestrict (EEPROM address 108) holds 7 of its 8 bytes; not stored"));

        // Address 9 starts no Korvo EEPROM item, so the data is dropped without a log row.
        QCOMPARE(ProcessDownloadedData(*f.home.program, 1, f.scope, UnitMemory::EEProm, filled(4, 0), 9),
                 DownloadOutcome::NotAnItem);
        QCOMPARE(ProcessDownloadedData(*f.home.program, 1, f.scope, UnitMemory::SEEProm, filled(128, 0), 2330),
                 DownloadOutcome::NotAnItem); // the event area has its own transfer
        // Only sites 0 and 1 exist, so site 2 returns NoSuchSite.
        QCOMPARE(ProcessDownloadedData(*f.home.program, 2, f.scope, UnitMemory::EEProm, filled(4, 0), 0),
                 DownloadOutcome::NoSuchSite);
        // None of the ignored downloads added a row.
        QCOMPARE(int(rows.size()), 3);
    }
};

KORVO_TEST(TestItemCodecs)
#include "tst_itemcodecs.moc"
