/*
 * Drives a minimal MemoryTransfer subclass against the simulated unit and checks each stored
 * item's bytes against the simulator's memory dump. ProbeTransfer queues the items it is given and
 * records every pair handed to storeRead. The test slot makes the simulator refuse one read,
 * watches the global hold through progress signals and waits for finished. It then compares the
 * outcome, the counts, the missed list and the stored bytes.
 */
#include "MemoryTransfer.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"

#include <QTest>

namespace {

// The smallest transfer on the engine: reads the items it is given and keeps what it is handed.
class ProbeTransfer : public MemoryTransfer
{
public:
    // Every probe gets the same function-local static host from host(), and its last constructor
    // argument is null.
    ProbeTransfer(Program &program, Site &site) : MemoryTransfer(program, site, host(), nullptr) {}

    bool read(const std::vector<MemoryItem> &items)
    {
        // Both checks must pass before anything is queued. If either returns false, read returns
        // false and no read is started.
        if (!unitReady() || !open(true, QStringLiteral("Probe cancelled")))
            return false;
        for (const MemoryItem &item : items)
            queueRead(item);
        start();
        return true;
    }

    // Filled by storeRead in the order the engine hands items over. A missed item does not appear
    // here.
    std::vector<std::pair<MemoryItem, QByteArray>> stored;
    using MemoryTransfer::missedList;

protected:
    QString progressText() const override { return QStringLiteral("Probing..."); }
    bool storeRead(const MemoryItem &item, const QByteArray &bytes) override
    {
        stored.emplace_back(item, bytes);
        return true;
    }
    void auditUpload(const QString &) override {}
    void completed() override {}
    void interrupted(int) override {}

private:
    static MemoryTransferHost &host()
    {
        static MemoryTransferHost none;
        return none;
    }
};

// Only memory, address and length vary between items made here. The id, the zero and the flag are
// the same for every one.
MemoryItem item(UnitMemory memory, int address, int length)
{
    return MemoryItem{memory, ItemId::StatusPolarity, 0, address, length, true};
}

} // namespace

// The engine under the configuration and event transfers, on the simulated unit.
class MemoryTransferTest : public QObject
{
    Q_OBJECT
private slots:
    // Each item is handed the bytes of its own place, of either memory and any length, also
    // after a read the unit refused: that item is missed and the ones after it do not shift.
    void everyItemGetsItsOwnBytes()
    {
        SiteWithSim s;
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        QVERIFY(s.site->Connect());
        const MemoryItem refused = item(UnitMemory::EEProm, 58, 2);
        const std::vector<MemoryItem> items{item(UnitMemory::EEProm, 0, 4), refused,
                                            item(UnitMemory::SEEProm, 4906, 128), item(UnitMemory::EEProm, 8, 1),
                                            item(UnitMemory::SEEProm, 7978, 16)};
        // The refused item sits at EEPROM address 58, so this makes exactly that item the one
        // expected in the missed list.
        QCOMPARE(s.sim.console(QStringLiteral("fault read ee 58 x")), QStringLiteral("ok"));

        ProbeTransfer transfer(s.program(), *s.site);
        std::optional<MemoryTransfer::Outcome> outcome;
        bool heldThroughout = true;
        QObject::connect(&transfer, &MemoryTransfer::finished, [&](MemoryTransfer::Outcome o) { outcome = o; });
        // The flag stays true only if the program's global hold was set at every progress signal.
        QObject::connect(&transfer, &MemoryTransfer::progressChanged,
                         [&] { heldThroughout = heldThroughout && s.program().globalHold; });
        QVERIFY(transfer.read(items));
        QVERIFY(s.waitFor([&] { return outcome.has_value(); }, 30000));

        // One missed item out of five gives Incomplete, not a full success. Even so, remaining
        // reaches 0 and four items count as done.
        QCOMPARE(*outcome, MemoryTransfer::Outcome::Incomplete);
        QVERIFY(heldThroughout);
        // The hold that was set throughout the transfer has been released once it finishes.
        QVERIFY(!s.program().globalHold);
        QCOMPARE(transfer.total(), 5);
        QCOMPARE(transfer.remaining(), 0);
        QCOMPARE(transfer.doneItems(), 4);
        QCOMPARE(transfer.missedList(), std::vector<MemoryItem>{refused});
        const QJsonObject dump = s.sim.dump();
        const auto unit = [&](const MemoryItem &i) {
            const QString which = i.memory == UnitMemory::EEProm ? QStringLiteral("eeprom") : QStringLiteral("seeprom");
            // The dump holds each memory as a hex string with two characters per byte. An item's
            // bytes therefore start at character 2*address and span 2*length characters. For the
            // SEEPROM item at 4906 with length 128, that is characters 9812 to 10067.
            return QByteArray::fromHex(dump.value(which).toString().mid(2 * i.address, 2 * i.length).toLatin1());
        };
        std::vector<MemoryItem> storedItems;
        for (const auto &[i, bytes] : transfer.stored) {
            storedItems.push_back(i);
            QCOMPARE(bytes, unit(i));
        }
        // Items 0, 2, 3 and 4 are stored in order with matching bytes, so the refused item 1 left
        // no gap and shifted nothing after it.
        QCOMPARE(storedItems, (std::vector<MemoryItem>{items[0], items[2], items[3], items[4]}));
    }
};

KORVO_TEST(MemoryTransferTest)
#include "tst_memorytransfer.moc"
