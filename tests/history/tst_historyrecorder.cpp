#include "HistoryRecorder.h"
#include "HistoryStore.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"

#include <QTest>

// A site polling korvo-sim: the store holds exactly the readings the site showed.
class HistoryRecorderTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsWhatTheSiteShowed()
    {
        SiteWithSim s({QStringLiteral("--tick"), QStringLiteral("50")});
        QVERIFY(s.started);
        s.record().Ser.UpInt = 100;
        HistoryStore store(s.home.path() + QStringLiteral("data/history.sqlite"), {});
        HistoryRecorder recorder(store, s.home.clock);
        recorder.follow(*s.site);

        // What the site showed of channel 2 and its status lamp, poll by poll.
        QList<double> shown;
        QList<bool> lamps;
        QList<QString> clocks;
        QObject::connect(s.site.get(), &Site::channelsUpdated, &recorder, [&](int group) {
            if (group != 0 || !s.site->lastPollHeldReadings())
                return;
            shown << s.site->channel(2).value;
            lamps << s.site->channel(2).ledOn;
            clocks << s.site->UnitDateTime();
            // Every poll gets a time of its own.
            s.home.clock.advanceSeconds(1);
        });
        QVERIFY(s.site->Connect());
        QVERIFY(s.waitFor([&] { return shown.size() >= 20; }, 30000));
        s.site->Disconnect();

        const QDateTime from = s.home.clock.now().addDays(-1);
        const auto rows = store.readings(s.site->siteLabel(), 2, from, s.home.clock.now().addSecs(1));
        QCOMPARE(int(rows.size()), int(shown.size()));
        for (int i = 0; i < int(rows.size()); ++i) {
            QCOMPARE(rows[size_t(i)].reading.value, shown[i]);
            QCOMPARE(rows[size_t(i)].reading.status, lamps[i]);
            QCOMPARE(rows[size_t(i)].unitTime, clocks[i]);
            if (i > 0)
                QCOMPARE(rows[size_t(i - 1)].time.secsTo(rows[size_t(i)].time), qint64(1));
        }
        // The simulator's meters move, and so do the stored readings.
        QVERIFY(std::adjacent_find(shown.begin(), shown.end(), std::not_equal_to<>()) != shown.end());
        QCOMPARE(store.sites(), QStringList{s.site->siteLabel()});
    }
};

KORVO_TEST(HistoryRecorderTest)
#include "tst_historyrecorder.moc"
