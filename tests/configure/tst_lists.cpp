/*
 * Unit tests for the per-channel dial-out and e-mail recipient lists, built on a realistic site
 * image with no window. Each test loads a list from the stored image, edits it through choose,
 * remove and the setters, and compares what the list would write back. DialOutList reads the
 * seeprom dial-out entries of one channel. EmailList reads that channel's recipient slots from the
 * SMTP record.
 */
#include "DialOutList.h"
#include "EmailList.h"
#include "RealisticSite.h"
#include "TestRegistry.h"

#include <QTest>

namespace {

// Character 8 separates the three fields of a stored recipient slot.
const QChar Bs(8);

// Builds a slot as it is stored. For example, slot(3, "15", 10) gives "3", "15" and "10" joined by
// character 8: master index, interval text, event number.
QString slot(int master, const QString &interval, int event)
{
    return QString::number(master) + Bs + interval + Bs + QString::number(event);
}

} // namespace

// Editing a channel's dial-out numbers and e-mail recipients.
class ListsTest : public QObject
{
    Q_OBJECT
private slots:
    void dialOutLoading()
    {
        SiteData site = realisticSite();
        // Of these five entries, the test expects exactly one problem and only entries 3 and 0 to
        // survive, in that order.
        site.seeprom.ChanDialOutList[0] = {25, 3, 5, 20, 0}; // 5 names an empty number
        QStringList problems;
        const DialOutList list = DialOutList::load(site.seeprom, 0, problems);
        QCOMPARE(problems, QStringList{QStringLiteral("Incorrect phone number index")});
        QCOMPARE(list.indexes(), (QList<int>{3, 0}));
        const DialOutList::Row row = list.row(site.seeprom, site.record, 0);
        // Memory numbers count from one, so index 3 shows as memory 4.
        QCOMPARE(row.memory, 4);
        QCOMPARE(row.name, QStringLiteral("Supervisor"));
        // What was not shown is gone at the next store.
        QCOMPARE(list.entries(), (std::array<quint8, 5>{3, 0, 20, 20, 20}));
    }

    void dialOutMenuAndEditing()
    {
        SiteData site = realisticSite();
        // Number 5 now has digits but stays disabled, so the menu lists it greyed.
        site.seeprom.DialOutPHNums[5] = QStringLiteral("5551230006"); // not enabled
        QStringList problems;
        DialOutList list = DialOutList::load(site.seeprom, 1, problems);
        // The menu lists only numbers that hold digits, here 0, 3 and 5. An item is greyed when
        // its number is disabled in the image or already in the list.
        QCOMPARE(list.menu(site.seeprom),
                 (QList<ListMenuItem>{{0, "5551230001", true}, {3, "5551230004", true}, {5, "5551230006", false}}));
        QVERIFY(list.choose(3, -1, false));
        QCOMPARE(list.menu(site.seeprom).at(1).enabled, false); // listed already
        QVERIFY(list.choose(0, 0, false));                      // replaces the selected row
        QCOMPARE(list.indexes(), QList<int>{0});
        // Four more adds repeat number 3 and fill the list to five rows. After that mayAdd is
        // false and a further add is refused.
        for (int i = 0; i < 4; ++i)
            QVERIFY(list.choose(3, -1, true));
        QVERIFY(!list.mayAdd());
        QVERIFY(!list.choose(3, -1, true));
        QCOMPARE(list.rowCount(), 5);
        // remove takes a row position, not a phone number index.
        list.remove(0);
        QCOMPARE(list.rowCount(), 4);

        site.seeprom.DialOutPHNums[0].clear();
        // With number 0 emptied, the test expects a default-constructed list's menu to start with
        // a disabled "No Phones Available" item carrying index 0.
        QCOMPARE(DialOutList().menu(site.seeprom).first(), (ListMenuItem{0, "No Phones Available", false}));
    }

    void emailLoading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("problem");
        // Master entries run from 0 to 49, so index 50 is refused with a problem. Master 7 is
        // unused in the realistic site and is skipped without one. An unknown event loads with
        // empty event text. An interval that is not whole minutes, such as 1e9, loads as "0".
        QTest::newRow("always, high critical") << slot(0, "10", 4) << 1 << "10" << "Meter High Critical" << "";
        QTest::newRow("index above 49") << slot(50, "0", 0) << 0 << "" << "" << "Incorrect email index";
        QTest::newRow("unused master entry") << slot(7, "0", 0) << 0 << "" << "" << "";
        QTest::newRow("unknown event") << slot(0, "3", 42) << 1 << "3" << "" << "";
        QTest::newRow("interval not minutes") << slot(0, "1e9", 1) << 1 << "0" << "Meter Any" << "";
    }
    void emailLoading()
    {
        QFETCH(QString, stored);
        QFETCH(int, rows);
        QFETCH(QString, interval);
        QFETCH(QString, event);
        QFETCH(QString, problem);
        SiteData site = realisticSite();
        // Empties every slot of channel 0, so the slot under test is the only one loaded.
        site.record.SMTPInfo.ChanCombinedInfo[0] = {};
        site.record.SMTPInfo.ChanCombinedInfo[0][0] = stored;
        QStringList problems;
        const EmailList list = EmailList::load(site.record.SMTPInfo, 0, problems);
        QCOMPARE(list.rowCount(), rows);
        QCOMPARE(problems.join(u';'), problem);
        if (rows == 0)
            return;
        QCOMPARE(list.rows().first().interval, interval);
        QCOMPARE(list.rows().first().event, event);
        // Master 0's stored time "1" reads as Always.
        QCOMPARE(list.timeText(site.record.SMTPInfo, 0), QStringLiteral("Always"));
    }

    void emailEditingAndStoring()
    {
        SiteData site = realisticSite();
        const SiteSMTPInfo &smtp = site.record.SMTPInfo;
        QStringList problems;
        EmailList list = EmailList::load(smtp, 2, problems);
        // Both recipients already in channel 2's list show greyed, each with its master's time
        // window in brackets.
        QCOMPARE(list.menu(smtp), (QList<ListMenuItem>{{0, "ops@water.example [Always]", false},
                                                       {3, "chief@water.example [07:00-18:00]", false}}));
        // Removing row 1 frees master 3, so its menu item becomes enabled again.
        list.remove(1);
        QCOMPARE(list.menu(smtp).at(1).enabled, true);
        QVERIFY(list.choose(3, -1, true));
        // Intervals must be whole numbers within a range: 2.5 and 40000 are refused, while 15 is
        // taken.
        QVERIFY(!list.setInterval(1, QStringLiteral("2.5")));
        QVERIFY(!list.setInterval(1, QStringLiteral("40000")));
        QVERIFY(list.setInterval(1, QStringLiteral("15")));
        // Event names match regardless of case and are stored as their number, here 10. After an
        // unknown name, row 0 stores event 0.
        list.setEvent(1, QStringLiteral("status critical"));
        list.setEvent(0, QStringLiteral("not an event"));
        const auto stored = list.recipientSlots();
        QCOMPARE(stored[0], slot(0, "0", 0));
        QCOMPARE(stored[1], slot(3, "15", 10));
        // Slots after the last row are stored as empty strings.
        QVERIFY(stored[2].isEmpty());
    }

    // A channel keeps 20 recipients; a 21st would be lost when stored, so it is refused.
    void emailListRefusesTheTwentyFirstRow()
    {
        EmailList list;
        for (int i = 0; i < EmailList::MaxRows; ++i)
            QVERIFY(list.choose(i, -1, true));
        QVERIFY(!list.mayAdd());
        QVERIFY(!list.choose(30, -1, true));
        QCOMPARE(list.rowCount(), 20);
        // Even when the list is full, choosing with a row position replaces that row in place.
        QVERIFY(list.choose(30, 4, false)); // replacing a row stays possible
        QCOMPARE(list.rows().at(4).master, 30);
    }
};

// The moc output is included here because the Q_OBJECT test class is declared in this .cpp file.
KORVO_TEST(ListsTest)
#include "tst_lists.moc"
