/*
 * Unit tests for the master e-mail and phone lists and their helpers, checked without the windows
 * that use them. MasterEmailList loads from the site's SMTP record and validates edits per row. It
 * writes back through store only at Administrator level. EmailTimeWindow parses and formats the
 * time-window cell, and SmsCarriers builds SMS gateway addresses from a fixed carrier list.
 * MasterPhoneList pairs the seeprom dial-out numbers and enable flags with the record's phone
 * names.
 */
#include "AccessLevels.h"
#include "EmailTimeWindow.h"
#include "MasterEmailList.h"
#include "MasterPhoneList.h"
#include "RealisticSite.h"
#include "SmsCarriers.h"
#include "TestRegistry.h"

#include <QTest>

// The rules of the master e-mail and phone list windows, without the windows.
class MasterListsTest : public QObject
{
    Q_OBJECT
private slots:
    void emailRowsAndStore()
    {
        SiteData site = realisticSite();
        // Entry 7 has a name and the time "Always" but an empty address field.
        site.record.SMTPInfo.CombinedInfo[7] = QString(QChar(8)) + QStringLiteral("Left over") + QChar(8) + "Always";
        MasterEmailList list = MasterEmailList::load(site.record.SMTPInfo);
        // A row holds address, name and time exactly as stored; master 0's time stays the text
        // "1".
        QCOMPARE(list.row(0), (MasterEmailList::Row{"ops@water.example", "Ops", "1"}));
        QCOMPARE(list.row(3).time, QStringLiteral("07:00-18:00"));
        // An unused entry shows no time window.
        QCOMPARE(list.row(7), (MasterEmailList::Row{"", "Left over", ""}));

        list.setAddress(1, QStringLiteral("new@water.example"));
        list.setName(1, QStringLiteral("New"));
        list.setTime(1, QStringLiteral("08:00 - 16:30"));
        // clear takes a list of row indexes and empties the address, name and time of each.
        list.clear({0, 3});
        // Rows run from 0 to RowCount - 1; an edit at RowCount changes nothing.
        list.setAddress(MasterEmailList::RowCount, QStringLiteral("nowhere")); // ignored

        const SiteSMTPInfo before = site.record.SMTPInfo;
        // Below Administrator, store returns false and leaves every stored entry as it was.
        for (const int level : {int(AccessLevels::Reader), int(AccessLevels::Controller)}) {
            QVERIFY(!list.store(site.record.SMTPInfo, level));
            QCOMPARE(site.record.SMTPInfo.CombinedInfo, before.CombinedInfo);
        }
        QVERIFY(list.store(site.record.SMTPInfo, AccessLevels::Administrator));
        const QChar bs(8);
        // A cleared row is stored as two separators around empty fields.
        QCOMPARE(site.record.SMTPInfo.CombinedInfo[0], QString(bs) + bs);
        // The time is stored as typed, spaces included.
        QCOMPARE(site.record.SMTPInfo.CombinedInfo[1], "new@water.example" + QString(bs) + "New" + bs + "08:00 - 16:30");
        QCOMPARE(site.record.SMTPInfo.CombinedInfo[3], QString(bs) + bs);
        // An entry without an address loses its time when stored, matching how row(7) showed it.
        QCOMPARE(site.record.SMTPInfo.CombinedInfo[7], QString(bs) + "Left over" + bs);
    }

    void emailAddresses_data()
    {
        // Each row gives an address and whether it is accepted. An empty address is accepted and
        // clears the row, and a host without a dot such as localhost passes. A display name, a
        // list, a space, a second at sign or an empty label is refused.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("taken");
        QTest::newRow("plain") << "ops@water.example" << true;
        QTest::newRow("sms gateway") << "5551234567@vtext.com" << true;
        QTest::newRow("plus and dots") << "night.shift+alarms@mail.water-works.example" << true;
        QTest::newRow("a host of the site's own network") << "ops@localhost" << true;
        QTest::newRow("empty clears") << "" << true;
        QTest::newRow("no at") << "ops.water.example" << false;
        QTest::newRow("two ats") << "ops@water@example" << false;
        QTest::newRow("space") << "night shift@water.example" << false;
        QTest::newRow("name and brackets") << "Ops <ops@water.example>" << false;
        QTest::newRow("two addresses") << "a@x.example,b@x.example" << false;
        QTest::newRow("empty domain label") << "ops@water..example" << false;
        QTest::newRow("nothing before the at") << "@water.example" << false;
    }

    void emailAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, taken);
        // addressProblem returns empty text exactly when setAddress accepts. A refused address
        // leaves the row's address empty.
        QCOMPARE(MasterEmailList::addressProblem(address).isEmpty(), taken);
        MasterEmailList list;
        QCOMPARE(list.setAddress(2, address), taken);
        QCOMPARE(list.row(2).address, taken ? address : QString());
    }

    void timeWindowPreset_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("boxes");
        // Boxes of a window that is not Specified show the defaults 8:00 to 16:00.
        const QStringList defaults{"8", "00", "16", "00"};
        QTest::newRow("window with spaces") << "07:05 - 18:30" << int(EmailTimeWindow::Choice::Specified)
                                            << QStringList{"07", "05", "18", "30"};
        QTest::newRow("window without spaces") << "7:00-18:00" << int(EmailTimeWindow::Choice::Specified)
                                               << QStringList{"7", "00", "18", "00"};
        // Hours alone leave both minute boxes empty.
        QTest::newRow("hours only") << "7-18" << int(EmailTimeWindow::Choice::Specified) << QStringList{"7", "", "18", ""};
        QTest::newRow("Always") << "Always" << int(EmailTimeWindow::Choice::Always) << defaults;
        // A stored "1" means Always and an empty cell means Never.
        QTest::newRow("1 is always") << "1" << int(EmailTimeWindow::Choice::Always) << defaults;
        QTest::newRow("Never") << "Never" << int(EmailTimeWindow::Choice::Never) << defaults;
        QTest::newRow("empty cell") << "" << int(EmailTimeWindow::Choice::Never) << defaults;
    }

    void timeWindowPreset()
    {
        QFETCH(QString, cell);
        QFETCH(int, choice);
        QFETCH(QStringList, boxes);
        const EmailTimeWindow w = EmailTimeWindow::fromCell(cell);
        QCOMPARE(int(w.choice), choice);
        // Boxes keep the text as parsed, so "07" keeps its leading zero and "7" does not gain one.
        QCOMPARE((QStringList{w.fromHour, w.fromMinute, w.toHour, w.toMinute}), boxes);
    }

    void timeWindowText()
    {
        EmailTimeWindow w;
        // A new window is Never, yet its boxes already hold the defaults.
        QCOMPARE(w.text(), QStringLiteral("Never"));
        w.choice = EmailTimeWindow::Choice::Specified;
        // Hours and minutes are padded to two digits, so boxes "8" and "00" give "08:00".
        QCOMPARE(w.text(), QStringLiteral("08:00 - 16:00")); // the defaults
        w.fromMinute = QStringLiteral("0");
        w.toMinute = QStringLiteral("30");
        QCOMPARE(w.text(), QStringLiteral("08:00 - 16:30"));
        // What the boxes show once left, and what the text makes of boxes never left.
        const struct
        {
            const char *typed;
            const char *hour;
            const char *minute;
        } boxes[] = {{"-7", "07", "07"}, {"30", "24", "30"}, {"75", "24", "59"}, {"", "00", "00"},
                     {"abc", "00", "00"}, {"9x", "09", "09"}, {"99999999999999999999", "24", "59"}};
        // Each typed text is limited once as an hour and once as a minute. Hours cap at 24,
        // minutes cap at 59, and text without digits gives "00". So "-7" gives "07" both ways and
        // "75" gives "24" and "59". A twenty-digit number still caps rather than failing.
        for (const auto &b : boxes) {
            QCOMPARE(EmailTimeWindow::limitHour(QString::fromLatin1(b.typed)), QString::fromLatin1(b.hour));
            QCOMPARE(EmailTimeWindow::limitMinute(QString::fromLatin1(b.typed)), QString::fromLatin1(b.minute));
        }
        // text applies the same limits to boxes never left: -3 becomes 03, hour 40 becomes 24 and
        // minute 61 becomes 59.
        w.fromHour = QStringLiteral("-3");
        w.toHour = QStringLiteral("40");
        w.toMinute = QStringLiteral("61");
        QCOMPARE(w.text(), QStringLiteral("03:00 - 24:59"));
        // Always ignores whatever the boxes hold.
        w.choice = EmailTimeWindow::Choice::Always;
        QCOMPARE(w.text(), QStringLiteral("Always"));
    }

    void carrierList()
    {
        const QStringList items = SmsCarriers::items();
        // Twenty named carriers, with the last item reserved for a custom pattern.
        QCOMPARE(items.size(), 21);
        QCOMPARE(items.at(SmsCarriers::DefaultIndex), QStringLiteral("AT&T/Cingular [phone#@txt.att.net]"));
        QCOMPARE(items.at(SmsCarriers::customIndex()), QStringLiteral("Not in the list"));
        QCOMPARE(SmsCarriers::customIndex(), items.size() - 1);
        const QStringList names{"Air Voice", "Alltel", "AT&T/Cingular", "Beyond GSM", "Boost Mobile", "Cellular South",
                                "Centennial", "Cincinnati Bell", "Cricket", "MetroPCS", "Nextel", "Qwest", "Sprint",
                                "TMobile", "Virgin Mobile", "Verizon", "Canada Bell", "Canada Telus", "Canada Rogers",
                                "Canada Fido"};
        // Every named item has the form "Name [phone#@domain]", with one bracket and a dot after
        // the at sign.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString &item = items.at(i);
            QVERIFY2(item.startsWith(names.at(i) + " [phone#@") && item.endsWith(u']'),
                     qPrintable(item));
            QVERIFY2(item.count(u'[') == 1 && item.indexOf(u'.', item.indexOf(u'@')) > 0, qPrintable(item));
        }
    }

    void smsAddress_data()
    {
        QTest::addColumn<int>("carrier");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("address");
        // Verizon's index is looked up by its text, so the rows do not depend on the list order.
        const int verizon = int(SmsCarriers::items().indexOf(QStringLiteral("Verizon [phone#@vtext.com]")));
        const int custom = SmsCarriers::customIndex();
        // Everything but digits is dropped from the phone before it replaces phone#, so "(555)
        // 123-4567" gives 5551234567.
        QTest::newRow("Verizon, brackets, spaces and a dash")
            << verizon << "(555) 123-4567" << "" << true << "5551234567@vtext.com";
        QTest::newRow("AT&T") << SmsCarriers::DefaultIndex << "555 0100" << "" << true << "5550100@txt.att.net";
        QTest::newRow("custom pattern") << custom << "555-0100" << "sms.phone#@carrier.example" << true
                                        << "sms.5550100@carrier.example";
        // phone# is matched regardless of case.
        QTest::newRow("custom pattern in capitals") << custom << "5550100" << "PHONE#@carrier.example" << true
                                                    << "5550100@carrier.example";
        // A custom pattern without phone# gives ok false and an empty address.
        QTest::newRow("custom without phone#") << custom << "5550100" << "phone@carrier.example" << false << "";
    }

    void smsAddress()
    {
        QFETCH(int, carrier);
        QFETCH(QString, phone);
        QFETCH(QString, custom);
        QFETCH(bool, ok);
        QFETCH(QString, address);
        const SmsCarriers::Result r = SmsCarriers::address(carrier, phone, custom);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.address, address);
    }

    void phoneOfAddress()
    {
        QCOMPARE(SmsCarriers::phoneOfAddress(QStringLiteral("5551234567@vtext.com")), QStringLiteral("5551234567"));
        // The text before the first at sign is taken; text with no at sign gives an empty string.
        QCOMPARE(SmsCarriers::phoneOfAddress(QStringLiteral("a@b@c")), QStringLiteral("a"));
        QCOMPARE(SmsCarriers::phoneOfAddress(QStringLiteral("no address")), QString());
    }

    void phoneRowsAndStore()
    {
        SiteData site = realisticSite();
        MasterPhoneList list = MasterPhoneList::load(site.seeprom, site.record);
        QCOMPARE(list.row(0), (MasterPhoneList::Row{true, "5551230001", "Operator on call"}));
        // An unused entry equals a default Row: disabled, with no number and no name.
        QCOMPARE(list.row(1), MasterPhoneList::Row{});

        // Entering a number enables its entry, and emptying it disables the entry.
        list.enterNumber(1, QStringLiteral("555-0102"));
        QVERIFY(list.row(1).enabled);
        list.enterNumber(0, QString()); // emptied: the unit must not dial it
        QVERIFY(!list.row(0).enabled);
        list.setName(1, QStringLiteral("Night shift"));
        // setEnabled after entering overrides the automatic enable, so entry 1 is stored disabled.
        list.setEnabled(1, false);
        list.clear({3});
        // A negative row is ignored.
        list.enterNumber(-1, QStringLiteral("5"));

        // store writes numbers and enable flags to the seeprom image and names to the record.
        list.store(site.seeprom, site.record);
        QCOMPARE(site.seeprom.DialOutPHNums[0], QString());
        QCOMPARE(site.seeprom.DialOutPHNumsEN[0], qint16(0));
        QCOMPARE(site.seeprom.DialOutPHNums[1], QStringLiteral("555-0102"));
        QCOMPARE(site.seeprom.DialOutPHNumsEN[1], qint16(0));
        QCOMPARE(site.record.PhoneNames[1], QStringLiteral("Night shift"));
        QCOMPARE(site.seeprom.DialOutPHNums[3], QString());
        QCOMPARE(site.record.PhoneNames[3], QString());
    }

    void pauseMenu()
    {
        const QStringList items = MasterPhoneList::pauseMenu();
        QCOMPARE(items, (QStringList{"5 secs", "10 secs", "15 secs", "20 secs", "25 secs", "30 secs", "35 secs",
                                     "40 secs", "45 secs", "60 secs"}));
        // Index 0 gives p(1) and index 1 gives p(2), while the last item, 60 secs, gives p(0).
        QCOMPARE(MasterPhoneList::pauseMarker(0), QStringLiteral("p(1)"));
        QCOMPARE(MasterPhoneList::pauseMarker(1), QStringLiteral("p(2)"));
        QCOMPARE(MasterPhoneList::pauseMarker(int(items.size()) - 1), QStringLiteral("p(0)"));
    }
};

// The moc output is included because the Q_OBJECT class is declared in this .cpp file.
KORVO_TEST(MasterListsTest)
#include "tst_masterlists.moc"
