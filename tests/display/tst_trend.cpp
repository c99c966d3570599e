/*
 * Tests the trend in four parts. TrendModel reads a HistoryStore into points, alarm marks and
 * on/off steps, switching to buckets once a span holds too many readings. It also writes a CSV,
 * the frmTrend window draws the model with Qt Charts, and a sparkline runs under a meter window's
 * dial. The helpers fill a store with two channels of known readings at fixed steps, so each test
 * can recompute any expected value from reading(). init deletes the shared store file before every
 * test, so each one starts empty.
 */
#include "EEPromImage.h"
#include "HistoryRecorder.h"
#include "HistoryStore.h"
#include "InstrumentFixture.h"
#include "MeterDial.h"
#include "MeterWindows.h"
#include "SEEPromImage.h"
#include "Sparkline.h"
#include "SparklineSeries.h"
#include "TestRegistry.h"
#include "TestSites.h"
#include "TrendChartView.h"
#include "TrendModel.h"
#include "frmMeter.h"
#include "frmTrend.h"

#include <QAreaSeries>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace InstrumentFixture;

namespace {

QDateTime at(qint64 ms)
{
    // Every timestamp is a fixed UTC base plus an offset, so expected times can be rebuilt from
    // the reading index.
    return QDateTime::fromMSecsSinceEpoch(1796000000000 + ms, Qt::UTC);
}

// A reading of the test's channel: a slow wave, a lamp that changes every ten readings, an
// alarm over readings 30 to 39 and 70 to 74, the raise relay on over readings 50 to 59.
HistoryStore::Reading reading(int channel, int i)
{
    // Status turns on for each odd block of ten readings. The alarm level is 2 inside the alarm
    // runs and 255 outside them.
    const bool alarm = (i >= 30 && i < 40) || (i >= 70 && i < 75);
    const double wave = channel == 0 ? 5 + 4 * std::sin(i / 10.0) : 4 + 2.5 * std::cos(i / 7.0);
    return {channel, wave, (i / 10) % 2 == 1, i >= 50 && i < 60, false, alarm ? 2 : 255};
}

void fill(HistoryStore &store, const QString &label, int count, qint64 stepMs, const QDateTime &start = at(0))
{
    // Each step records both channels under one label at start plus i times stepMs. A failed
    // record marks the test failed.
    for (int i = 0; i < count; ++i)
        QVERIFY(store.record(label, start.addMSecs(i * stepMs), QString(), {reading(0, i), reading(1, i)}));
}

QList<QAbstractSeries *> seriesOfType(QChart &chart, QAbstractSeries::SeriesType type)
{
    QList<QAbstractSeries *> found;
    for (QAbstractSeries *s : chart.series())
        if (s->type() == type)
            found << s;
    return found;
}

} // namespace

// The trend's reading of the history, its window with Qt Charts, and the line under a meter
// window's dial.
class TrendTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // The folder lives as long as the test object, so every test uses the same path.
    QString storePath() const { return dir.filePath(QStringLiteral("history.sqlite")); }

private slots:
    void init() { QFile::remove(storePath()); }

    void aShortSpanShowsEveryReadingWithStepsAndAlarmMarks()
    {
        HistoryStore store(storePath(), {});
        // 100 readings 500 ms apart span 50 s, which the model loads unbucketed.
        fill(store, QStringLiteral("Pump"), 100, 500);
        TrendModel model(store);
        model.addChannel({QStringLiteral("Pump"), 0, TrendKind::Value, {}, {}});
        model.addChannel({QStringLiteral("Pump"), 0, TrendKind::Status, {}, {}});
        model.addChannel({QStringLiteral("Pump"), 0, TrendKind::Raise, {}, {}});
        // A second trace with the same site, channel and kind is refused.
        QVERIFY(!model.addChannel({QStringLiteral("Pump"), 0, TrendKind::Raise, {}, {}}));
        model.load(at(0), at(100 * 500));

        const TrendData &values = model.data(0);
        QVERIFY(!values.bucketed);
        QCOMPARE(int(values.points.size()), 100);
        for (int i = 0; i < 100; ++i) {
            QCOMPARE(values.points[size_t(i)].ms, at(i * 500).toMSecsSinceEpoch());
            QCOMPARE(values.points[size_t(i)].value, reading(0, i).value);
        }
        // Each alarm run gives one mark at its first reading, here readings 30 and 70, carrying
        // that reading's value and level.
        QCOMPARE(int(values.alarms.size()), 2);
        QCOMPARE(values.alarms[0].ms, at(30 * 500).toMSecsSinceEpoch());
        QCOMPARE(values.alarms[0].value, reading(0, 30).value);
        QCOMPARE(values.alarms[0].alarm, 2);
        QCOMPARE(values.alarms[1].ms, at(70 * 500).toMSecsSinceEpoch());

        const TrendData &lamp = model.data(1);
        // Steps start with the state at the first reading and then add one per change. The lamp
        // changes every ten readings, giving ten steps with the odd ones on; the relay gives off,
        // then on at 50, then off at 60.
        QCOMPARE(int(lamp.steps.size()), 10);
        for (int k = 0; k < 10; ++k) {
            QCOMPARE(lamp.steps[size_t(k)].ms, at(k * 10 * 500).toMSecsSinceEpoch());
            QCOMPARE(lamp.steps[size_t(k)].on, k % 2 == 1);
        }
        const TrendData &relay = model.data(2);
        QCOMPARE(int(relay.steps.size()), 3);
        QCOMPARE(relay.steps[1].ms, at(50 * 500).toMSecsSinceEpoch());
        QVERIFY(relay.steps[1].on && !relay.steps[2].on);
    }

    void aLongSpanShowsBucketsOfTheReadings()
    {
        HistoryStore store(storePath(), {});
        // Twice MaxPoints plus 37 readings are too many to show one by one. The model buckets them
        // into between half of MaxPoints and MaxPoints points.
        const int count = TrendModel::MaxPoints * 2 + 37;
        fill(store, QStringLiteral("Pump"), count, 500);
        TrendModel model(store);
        model.addChannel({QStringLiteral("Pump"), 0, TrendKind::Value, {}, {}});
        model.load(at(0), at(qint64(count) * 500));
        const TrendData &d = model.data(0);
        QVERIFY(d.bucketed);
        QVERIFY(int(d.points.size()) <= TrendModel::MaxPoints);
        QVERIFY(int(d.points.size()) > TrendModel::MaxPoints / 2);
        // Each bucket is the plain minimum, maximum and mean of the readings in it.
        const qint64 width = d.points[1].ms - d.points[0].ms;
        for (const TrendPoint &p : d.points) {
            double low = 1e300, high = -1e300, sum = 0;
            int n = 0;
            for (int i = 0; i < count; ++i) {
                const qint64 ms = at(qint64(i) * 500).toMSecsSinceEpoch();
                if (ms < p.ms || ms >= p.ms + width)
                    continue;
                const double v = reading(0, i).value;
                low = std::min(low, v);
                high = std::max(high, v);
                sum += v;
                ++n;
            }
            QVERIFY(n > 0);
            QCOMPARE(p.minimum, low);
            QCOMPARE(p.maximum, high);
            QVERIFY(std::abs(p.value - sum / n) < 1e-9);
        }
    }

    void theCsvHoldsWhatIsShown()
    {
        HistoryStore store(storePath(), {});
        // A label with a comma and quotes checks CSV quoting: the field is wrapped in quotes and
        // its inner quotes are doubled.
        fill(store, QStringLiteral("North, \"Main\" Pump"), 40, 500);
        TrendModel model(store);
        model.addChannel({QStringLiteral("North, \"Main\" Pump"), 0, TrendKind::Value, {}, {}});
        model.addChannel({QStringLiteral("North, \"Main\" Pump"), 0, TrendKind::Status, {}, {}});
        model.load(at(0), at(40 * 500));
        const QStringList lines = model.csv().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), QStringLiteral("site,channel,trace,time,value,min,max,alarm"));
        QCOMPARE(lines.last(), QString()); // every line ends in CRLF
        // 40 readings, 4 lamp steps and one alarm mark.
        QCOMPARE(lines.size(), 1 + 40 + 4 + 1 + 1);
        const QString label = QStringLiteral("\"North, \"\"Main\"\" Pump\"");
        // Reading 0 of channel 0 is 5 + 4 sin 0 = 5. The min, max and alarm columns stay empty for
        // an unbucketed value.
        QCOMPARE(lines[1], label + QStringLiteral(",0,value,%1,%2,,,").arg(at(0).toString(Qt::ISODateWithMs)).arg(5));
        // The meter's alarm marks follow its readings, then come the lamp's steps.
        QCOMPARE(lines[43], label + QStringLiteral(",0,status,%1,1,,,").arg(at(10 * 500).toString(Qt::ISODateWithMs)));
        // Alarm values are written with up to twelve significant digits, with the level 2 in the
        // last column.
        QCOMPARE(lines[41], label + QStringLiteral(",0,alarm,%1,%2,,,2")
                                        .arg(at(30 * 500).toString(Qt::ISODateWithMs))
                                        .arg(QString::number(reading(0, 30).value, 'g', 12)));
    }

    void theWindowDrawsTwoChannelsWithLimitsAndAlarms()
    {
        TempHome home;
        TestSites sites(*home.program);
        Site &site = sites.addSite();
        SEEPromImage &see = site.seeprom();
        EEPromImage &ee = site.eeprom();
        see.SiteLabel = QStringLiteral("North Pump Station");
        see.MeterLabels[0] = QStringLiteral("Tank level");
        see.MeterUnitLabels[0] = QStringLiteral("ft");
        see.MeterLabels[1] = QStringLiteral("Outflow");
        see.MeterUnitLabels[1] = QStringLiteral("gpm");
        // Four limits per meter, from which the chart draws four bands for each meter.
        ee.LowAlarmC[0] = 1.5f;
        ee.LowAlarmNC[0] = 2.5f;
        ee.HighAlarmNC[0] = 8;
        ee.HighAlarmC[0] = 8.8f;
        ee.LowAlarmC[1] = 0.5f;
        ee.LowAlarmNC[1] = 1.5f;
        ee.HighAlarmNC[1] = 9;
        ee.HighAlarmC[1] = 9.5f;

        const QDateTime now = home.clock.now();
        HistoryStore store(home.path() + QStringLiteral("data/history.sqlite"), {});
        // 100 readings 8 s apart, ending 8 s before now, all fall within the last 15 minutes, so
        // the window stays live.
        fill(store, see.SiteLabel, 100, 8000, now.addSecs(-800));
        HistoryRecorder recorder(store, home.clock);

        frmTrend window(recorder, home.clock, home.dialogs, &sites);
        window.addTrace(see.SiteLabel, 0, TrendKind::Value);
        window.addTrace(see.SiteLabel, 1, TrendKind::Value);
        window.addTrace(see.SiteLabel, 1, TrendKind::Status);
        window.setSpan(TrendSpan::Last15Minutes);
        window.resize(1150, 620);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isLive());

        QChart &chart = *window.chart();
        QStringList lines;
        for (QAbstractSeries *s : seriesOfType(chart, QAbstractSeries::SeriesTypeLine))
            lines << s->name();
        // Trace names use one-based channel numbers with the meter label and the unit in brackets;
        // the status trace on channel 2 reads Status 2.
        QCOMPARE(lines, (QStringList{QStringLiteral("Channel 1 Tank level (ft)"), QStringLiteral("Channel 2 Outflow (gpm)"),
                                     QStringLiteral("Channel 2 Status 2")}));
        QCOMPARE(window.windowTitle(), QStringLiteral("Trend - North Pump Station"));
        // Each meter's four limit bands.
        QCOMPARE(seriesOfType(chart, QAbstractSeries::SeriesTypeArea).size(), 8);
        const auto marks = seriesOfType(chart, QAbstractSeries::SeriesTypeScatter);
        // The first of the two scatter series holds two marks, matching the two alarm runs in the
        // readings.
        QCOMPARE(marks.size(), 2);
        QCOMPARE(static_cast<QScatterSeries *>(marks[0])->count(), 2);

        window.grab().save(screenshotPath(QStringLiteral("trend.png")));

        // Both buttons write through the file dialog.
        const QString csvPath = dir.filePath(QStringLiteral("shown.csv"));
        const QString picturePath = dir.filePath(QStringLiteral("shown.png"));
        // The dialogs hand back each path in turn to the next file chooser, and the written CSV
        // must equal the model's.
        home.dialogs.chooseFileNext(csvPath);
        window.findChild<QPushButton *>(QStringLiteral("exportCsv"))->click();
        home.dialogs.chooseFileNext(picturePath);
        window.findChild<QPushButton *>(QStringLiteral("savePicture"))->click();
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(csv.readAll()), window.model().csv());
        QVERIFY(!QImage(picturePath).isNull());
        // Writing into a folder that does not exist returns false and shows one message.
        QVERIFY(!window.exportCsv(dir.filePath(QStringLiteral("no-such-folder/x.csv"))));
        QCOMPARE(home.dialogs.count(QStringLiteral("message")), 1);

        // A new poll of a shown site is drawn soon after it is recorded.
        const int pointsBefore = int(window.model().data(0).points.size());
        // The clock moves on 5 s and one reading is stored. The recorded signal makes the window
        // reload, and QTRY polls until the extra point appears.
        home.clock.advanceSeconds(5);
        QVERIFY(store.record(see.SiteLabel, home.clock.now(), QString(), {reading(0, 100)}));
        emit recorder.recorded(see.SiteLabel);
        QTRY_COMPARE(int(window.model().data(0).points.size()), pointsBefore + 1);

        // Zooming into the middle half stops the live view and reads that span again.
        const qint64 shownBefore = window.model().from().msecsTo(window.model().to());
        // A zoom of 0.5 about the plot's centre halves the span to within 2 s, turns the live view
        // off and sets the span box to Custom.
        window.chartView()->zoomAbout(0.5, chart.plotArea().center().x());
        QVERIFY(!window.isLive());
        QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("spanBox"))->currentIndex(), int(TrendSpan::Custom));
        QTRY_VERIFY(std::abs(window.model().from().msecsTo(window.model().to()) - shownBefore / 2) < 2000);
    }

    void aMeterWindowsLineBeginsWithTheHistory()
    {
        TempHome home;
        TestSites sites(*home.program);
        Site &site = sites.addSite();
        HistoryStore store(home.path() + QStringLiteral("data/history.sqlite"), {});
        // Ten minutes of readings, of which the line shows the last five.
        fill(store, site.siteLabel(), 120, 5000, home.clock.now().addSecs(-600));
        SitePanel &panel = sites.panel(0);
        panel.setHistoryStore(&store);
        // The store is given to the panel before the meter window is created.
        panel.CreateMeterDLG(0, true);
        frmMeter *w = panel.dlgMeterObj(0);
        QVERIFY(w);
        const SparklineSeries &line = w->SparklineObj().series();
        QCOMPARE(int(line.samples().size()), 60);
        QCOMPARE(line.samples().back().value, reading(0, 119).value);
        QVERIFY(w->SparklineObj().geometry().top() > w->MeterObj().geometry().bottom());
    }

    void theSparklineKeepsTheLastMinutes()
    {
        // With a 60 s window, after samples at 0 to 100 s only those from 40 s to 100 s remain, 61
        // in all.
        SparklineSeries s(60000);
        for (int i = 0; i <= 100; ++i)
            s.add(i * 1000, i % 7);
        QCOMPARE(int(s.samples().size()), 61);
        QCOMPARE(s.samples().front().ms, qint64(40000));
        // Adding a NaN sample still leaves 61.
        s.add(101000, std::nan(""));
        QCOMPARE(int(s.samples().size()), 61);
        // The line spans the whole width, 0 to 100 for a width of 101, and keeps y within 0 to 20.
        const QList<QPointF> line = s.polyline(QSizeF(101, 21));
        QCOMPARE(line.back().x(), 100.0);
        QCOMPARE(line.front().x(), 0.0);
        for (const QPointF &p : line)
            QVERIFY(p.y() >= 0 && p.y() <= 20);
        // A clock set back starts the line afresh.
        s.add(5000, 3);
        QCOMPARE(int(s.samples().size()), 1);
        QCOMPARE(s.polyline(QSizeF(101, 21)).front(), QPointF(100, 10));
    }
};

KORVO_TEST(TrendTest)
#include "tst_trend.moc"
