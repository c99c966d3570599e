/*
 * Drives AlarmDispatch::tick over an AlarmEmailQueue, one call per minute, against a SiteRecord
 * whose master list holds three addresses with day, always and night windows. Each channel's
 * recipient slots are texts of master index, minute offset and event code, joined by
 * SiteSMTPInfo::Separator. The tests check on which tick each slot is mailed, the posts for slots
 * held back, and when the queue counts as all processed. They also cover the queue's add, update,
 * get, remove, mark and site-removal calls. init rebuilds the record before every test function,
 * so slots set in one test do not carry into the next.
 */
#include "AlarmDispatch.h"
#include "AlarmEmailQueue.h"
#include "SiteRecord.h"
#include "TestRegistry.h"

#include <QTest>

// The alarm list and its minute-by-minute dispatch: when each recipient of a channel is mailed,
// which slots are held back and why, and the list's own operations.
class AlarmDispatchTest : public QObject
{
    Q_OBJECT

    static constexpr SiteId A = SiteId(1);
    static constexpr SiteId B = SiteId(2);
    static constexpr SiteId C = SiteId(3);

    // Builds a slot text in the order the dispatcher reads it: master list index, offset in
    // minutes (kept as text so padding can be tested), then event code. For example, slot(1, "0",
    // 0) names the always-on master entry at the first minute, with code 0, which accepts every
    // kind.
    static QString slot(int master, const QString &offset, int eventCode)
    {
        return QString::number(master) + SiteSMTPInfo::Separator + offset + SiteSMTPInfo::Separator +
               QString::number(eventCode);
    }

    // Every alarm made here carries one alarm number, so its alarmCount() is 1 until it is
    // updated; recipients is the slot count that progress texts such as "[x out of 4]" are
    // measured against.
    static AlarmEmailObj alarm(SiteId site, int channel, int kind, int recipients)
    {
        AlarmEmailObj e;
        e.site = site;
        e.channel = channel;
        e.kind = kind;
        e.alarmNumbers = QStringLiteral("1");
        e.subject = QStringLiteral("subject");
        e.recipients = recipients;
        return e;
    }

    // Ticks a one-entry list `ticks` times; the tick numbers (from 1) that mailed someone, as
    // "tick:address".
    static QStringList mailedTicks(const SiteRecord &record, AlarmEmailObj entry, int ticks, QTime now = QTime(12, 0))
    {
        AlarmEmailQueue queue;
        queue.AddAlarmEmailObj(entry);
        QStringList out;
        for (int t = 1; t <= ticks; ++t) {
            const AlarmDispatch::Outcome o = AlarmDispatch::tick(
                queue, [&](SiteId) { return &record; }, now);
            for (const AlarmDispatch::Mail &m : o.mails)
                out << QStringLiteral("%1:%2").arg(t).arg(m.address);
        }
        return out;
    }

    // Handed to the dispatcher by address through the lookup lambdas.
    SiteRecord m_record;

private slots:
    void init()
    {
        // Resets the record so nothing set by an earlier test function remains.
        m_record = SiteRecord();
        SiteSMTPInfo &smtp = m_record.SMTPInfo;
        // Slots name master entries 0, 1 and 2 by index. At the tests' noon only 0 and 1 are
        // inside their windows; at 23:00 only 1 and 2 are.
        smtp.CombinedInfo[0] = SiteSMTPInfo::combine({"day@example.com", "Day", "08:00 - 16:00"});
        smtp.CombinedInfo[1] = SiteSMTPInfo::combine({"all@example.com", "All", "Always"});
        smtp.CombinedInfo[2] = SiteSMTPInfo::combine({"night@example.com", "Night", "22:00 - 06:00"});
    }

    void recipientsAreMailedAfterTheDelayAtTheirOffsets_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<QStringList>("slotTexts");
        QTest::addColumn<QStringList>("mailed");
        // Delay and offset add up: with delay 2 the offset-0 slot is mailed on tick 2 + 0 + 1 = 3,
        // and the offset-5 slot on tick 2 + 5 + 1 = 8.
        QTest::newRow("delay 2, offsets 0 and 5: the third and the eighth tick")
            << 2 << QStringList{slot(1, "0", 0), slot(0, "5", 0)}
            << QStringList{"3:all@example.com", "8:day@example.com"};
        QTest::newRow("no delay, offset 0: the first tick") << 0 << QStringList{slot(1, "0", 0)}
                                                            << QStringList{"1:all@example.com"};
        QTest::newRow("no delay, offset 1: the second tick") << 0 << QStringList{slot(1, "1", 0)}
                                                             << QStringList{"2:all@example.com"};
        // The third slot names the day entry, which is inside its window at noon, so its absence
        // from the result shows that the empty slot stops the walk.
        QTest::newRow("the walk ends at the first empty slot")
            << 0 << QStringList{slot(1, "0", 0), QString(), slot(0, "0", 0)} << QStringList{"1:all@example.com"};
        // The second offset is padded with spaces and still reads as minute 0; over twelve ticks
        // each address appears only once, on tick 1.
        QTest::newRow("each recipient once, however long the alarm stays")
            << 0 << QStringList{slot(1, "0", 0), slot(0, " 0 ", 0)}
            << QStringList{"1:all@example.com", "1:day@example.com"};
    }
    void recipientsAreMailedAfterTheDelayAtTheirOffsets()
    {
        QFETCH(int, delay);
        QFETCH(QStringList, slotTexts);
        QFETCH(QStringList, mailed);
        // Channel 4's start delay, in minutes, which comes before any of its slots is mailed.
        m_record.SMTPInfo.ChanStartEmailInt[4] = qint16(delay);
        // Fills channel 4's slots in order from index 0; a QString() in the row is written as an
        // empty slot.
        for (int i = 0; i < slotTexts.size(); ++i)
            m_record.SMTPInfo.ChanCombinedInfo[4][size_t(i)] = slotTexts[i];
        // Kind 3 passes event code 0, and recipients is taken from the record itself. Twelve ticks
        // cover the latest expected tick, which is 8.
        QCOMPARE(mailedTicks(m_record, alarm(A, 4, 3, int(m_record.SMTPInfo.recipients(4).size())), 12), mailed);
    }

    // Slots held back by their event code, their time window or a master entry that does not exist
    // are counted all the same, say why, and the list is done when every slot was reached.
    void heldBackSlotsSayWhyAndStillCount()
    {
        // At 23:00 only the last slot passes every check: master entry 2 is inside its night
        // window, and event code 8 accepts kind 10, while slot 0's code 2 does not.
        SiteSMTPInfo &smtp = m_record.SMTPInfo;
        smtp.ChanCombinedInfo[0][0] = slot(1, "0", 2);  // meter critical only
        smtp.ChanCombinedInfo[0][1] = slot(0, "0", 0);  // 08:00 - 16:00
        smtp.ChanCombinedInfo[0][2] = slot(77, "0", 0); // beyond the master list
        smtp.ChanCombinedInfo[0][3] = slot(2, "0", 8);  // status alarms, 22:00 - 06:00
        AlarmEmailQueue queue;
        queue.AddAlarmEmailObj(alarm(A, 0, 10, 4));
        const AlarmDispatch::Outcome o = AlarmDispatch::tick(
            queue, [&](SiteId) { return &m_record; }, QTime(23, 0));
        // Each held-back slot is posted with its place counted from 0. A missing master entry is
        // named by its index, as is the slot refused by its event code.
        QCOMPARE(o.posts, (QStringList{
                              "Email to 1 was not sent due to alarm event restriction. [0 out of 4]",
                              "Email to day@example.com was not sent due to alarm time restriction '08:00 - 16:00'. [1 out of 4]",
                              "Email to 77 was not sent: the master e-mail list has no entry 77. [2 out of 4]",
                          }));
        QCOMPARE(o.mails.size(), 1);
        QCOMPARE(o.mails[0].address, QStringLiteral("night@example.com"));
        QCOMPARE(o.mails[0].progress, QStringLiteral(" [4 out of 4]"));
        // All four slots were reached within the one tick, so the entry is finished.
        QVERIFY(o.allProcessed);
    }

    // A lost line is mailed once to the site's disconnect address, not on every later tick that
    // other alarms keep running; a site that is gone leaves its entries alone.
    void disconnectMailGoesOnceAndAGoneSiteWaits()
    {
        m_record.DisconEmail = QStringLiteral("duty@example.com");
        // Site A's channel-1 slot waits three minutes, so across the three ticks below that alarm
        // stays pending and the queue never reports all processed.
        m_record.SMTPInfo.ChanCombinedInfo[1][0] = slot(1, "3", 0);
        AlarmEmailQueue queue;
        // Already started, so the first tick sends the lost-line mail to DisconEmail; the next two
        // ticks must not repeat it.
        AlarmEmailObj lost = alarm(A, AlarmEmailObj::DisconnectChannel, 0, 1);
        lost.started = true;
        queue.AddAlarmEmailObj(lost);
        queue.AddAlarmEmailObj(alarm(A, 1, 3, 1));
        queue.AddAlarmEmailObj(alarm(B, 1, 3, 1));
        int disconnectMails = 0;
        for (int t = 0; t < 3; ++t) {
            const AlarmDispatch::Outcome o = AlarmDispatch::tick(
                queue, [&](SiteId site) { return site == A ? &m_record : nullptr; }, QTime(12, 0));
            for (const AlarmDispatch::Mail &m : o.mails)
                disconnectMails += m.address == m_record.DisconEmail;
            QVERIFY(!o.allProcessed);
        }
        QCOMPARE(disconnectMails, 1);
        // The third entry is site B's; its minute counter never moved.
        QCOMPARE(queue.entries().at(2).minutes, 0);
    }

    void minuteCounterStopsAtItsLimit()
    {
        m_record.SMTPInfo.ChanCombinedInfo[0][0] = slot(1, "40000", 0);
        AlarmEmailQueue queue;
        AlarmEmailObj e = alarm(A, 0, 3, 1);
        e.started = true;
        e.minutes = AlarmEmailObj::MaxMinutes;
        queue.AddAlarmEmailObj(e);
        AlarmDispatch::tick(
            queue, [&](SiteId) { return &m_record; }, QTime(12, 0));
        // The counter, already at MaxMinutes, is not pushed past it by a tick.
        QCOMPARE(queue.entries().at(0).minutes, int(AlarmEmailObj::MaxMinutes));
    }

    void listOperations()
    {
        AlarmEmailQueue queue;
        queue.AddAlarmEmailObj(alarm(A, 2, 3, 0));
        queue.AddAlarmEmailObj(alarm(B, 2, 3, 0)); // another site's alarm of the same channel and kind
        queue.AddAlarmEmailObj(alarm(A, 5, 9, 0));
        queue.AddAlarmEmailObj(alarm(A, AlarmEmailObj::DisconnectChannel, 0, 1));
        queue.AddAlarmEmailObj(alarm(C, AlarmEmailObj::DisconnectChannel, 0, 1));
        // label(4) yields "4-2-3" for site A's channel 2, kind 3 entry: the argument first, then
        // the channel, then the kind.
        QCOMPARE(queue.entries().at(0).key().label(4), QStringLiteral("4-2-3"));

        AlarmEmailObj refreshed = alarm(B, 2, 3, 0);
        refreshed.alarmNumbers = QStringLiteral("7,6,5");
        // Update finds the entry by site, channel and kind, so only B's entry takes the three
        // alarm numbers; A's entry with the same channel and kind keeps its one.
        QVERIFY(queue.UpdateAlarmEmailObj(refreshed));
        QCOMPARE(queue.GetAlarmEmailObj(B, 2, 3).alarmCount(), 3);
        QCOMPARE(queue.GetAlarmEmailObj(A, 2, 3).alarmCount(), 1);
        // A key with no entry comes back as an object whose channel is NoChannel.
        QCOMPARE(queue.GetAlarmEmailObj(A, 2, 4).channel, int(AlarmEmailObj::NoChannel));

        queue.RemAlarmEmailObj(SiteId::None, 0, AlarmEmailObj::DisconnectChannel); // every site's lost line
        // The lost-line entries of sites A and C are both gone.
        QCOMPARE(queue.size(), 3);
        // Arguments run site, kind, channel, the reverse of Get's channel, kind; this call removes
        // site A's channel 5, kind 9 entry.
        queue.RemAlarmEmailObj(A, 9, 5);
        QCOMPARE(queue.size(), 2);
        // Marking is per site: B's one entry is marked and A has none.
        queue.markSite(B);
        QCOMPARE(queue.markedOf(B).size(), 1);
        QCOMPARE(queue.markedOf(A).size(), 0);
        // A removed site takes its entries; the others keep theirs, whatever their place.
        queue.siteRemoved(A);
        QCOMPARE(queue.size(), 1);
        // B's entry, second until now, is now the only one and sits first.
        QVERIFY(queue.entries().at(0).key() == (AlarmKey{B, 2, 3}));
        queue.RemAlarmEmailObj(B, 0, 0); // all of a site's alarms
        QVERIFY(queue.isEmpty());
    }
};

KORVO_TEST(AlarmDispatchTest)
#include "tst_alarmdispatch.moc"
