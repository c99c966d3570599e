/*
 * Plots recorded history for chosen site channels against time. Traces go into a TrendModel built
 * on the recorder's store. refresh works out the span: a live span trails the clock, while Custom
 * reads the date edits. It then loads the model and has drawModel rebuild the whole chart. New
 * recordings schedule live redraws through a single-shot timer paced to the span's bucket size. A
 * zoom or pan in the chart view becomes a custom span, read again after a 300 ms pause; m_drawing
 * stops the chart's own changes during a redraw from being taken as user zooms.
 */
#include "frmTrend.h"

#include "Clock.h"
#include "Dialogs.h"
#include "HistoryRecorder.h"
#include "HistoryStore.h"
#include "Site.h"
#include "SiteDirectory.h"
#include "TrendChartView.h"

#include <QAreaSeries>
#include <QChart>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QSpinBox>
#include <QSplitter>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Each caption's position is the TrendKind value it selects, because addChosenTrace casts the
// combo index to TrendKind.
const char *const KindCaptions[] = {"Meter", "Status input", "Raise relay", "Lower relay"};

const QColor TraceColours[] = {QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),
                               QColor(148, 103, 189), QColor(140, 86, 75), QColor(23, 190, 207),
                               QColor(188, 189, 34), QColor(127, 127, 127)};

// Space between step lines on the right-hand scale, so that each keeps its own height.
constexpr double StepPitch = 1.5;

QColor traceColour(size_t index)
{
    // Colours repeat by trace index: the ninth trace (index 8) gets the first colour again.
    return TraceColours[index % std::size(TraceColours)];
}

// A band across the whole span from `low` to `high`, behind the lines and out of the legend.
void addBand(QChart &chart, qint64 from, qint64 to, double low, double high, QColor colour, QAbstractAxis *x,
             QAbstractAxis *y)
{
    // An empty or inverted band draws nothing, and so does a NaN limit, because any comparison
    // with NaN is false.
    if (!(low < high))
        return;
    auto *upper = new QLineSeries;
    auto *lower = new QLineSeries;
    upper->append(double(from), high);
    upper->append(double(to), high);
    lower->append(double(from), low);
    lower->append(double(to), low);
    auto *band = new QAreaSeries(upper, lower);
    // An area does not own its edges.
    upper->setParent(band);
    lower->setParent(band);
    // A faint fill keeps the readings and their lines visible through the band.
    colour.setAlpha(45);
    band->setBrush(colour);
    band->setPen(Qt::NoPen);
    chart.addSeries(band);
    band->attachAxis(x);
    band->attachAxis(y);
    // Bands are hidden from the legend, so it names only the traces.
    for (QLegendMarker *marker : chart.legend()->markers(band))
        marker->setVisible(false);
}

} // namespace

frmTrend::frmTrend(HistoryRecorder &recorder, const Clock &clock, Dialogs &dialogs, const SiteDirectory *sites,
                   QWidget *parent)
    : QWidget(parent), m_recorder(recorder), m_clock(clock), m_dialogs(dialogs), m_sites(sites),
      m_model(recorder.store())
{
    setObjectName(QStringLiteral("frmTrend"));
    setWindowTitle(QStringLiteral("Trend"));
    resize(1000, 600);
    buildControls();
    // Both timers fire once per start: the live timer gets its interval each time it starts, and
    // the zoom timer waits a fixed 300 ms after the last zoom.
    m_liveTimer.setSingleShot(true);
    m_zoomTimer.setSingleShot(true);
    m_zoomTimer.setInterval(300);
    connect(&m_liveTimer, &QTimer::timeout, this, &frmTrend::refresh);
    connect(&m_zoomTimer, &QTimer::timeout, this, &frmTrend::refresh);
    connect(&recorder, &HistoryRecorder::recorded, this, &frmTrend::takeRecorded);
    // Runs last, once the controls and timers exist, so the window opens live over the last hour.
    setSpan(TrendSpan::LastHour);
}

frmTrend::~frmTrend() = default;

QChart *frmTrend::chart() const
{
    return m_view->chart();
}

void frmTrend::buildControls()
{
    m_spanBox = new QComboBox(this);
    m_spanBox->setObjectName(QStringLiteral("spanBox"));
    // Items are added in TrendSpan::Choice order, because the activated handler casts the combo
    // index to a Choice.
    for (int i = 0; i < TrendSpan::ChoiceCount; ++i)
        m_spanBox->addItem(TrendSpan::caption(TrendSpan::Choice(i)));
    m_fromEdit = new QDateTimeEdit(this);
    m_toEdit = new QDateTimeEdit(this);
    for (QDateTimeEdit *edit : {m_fromEdit, m_toEdit}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        edit->setCalendarPopup(true);
        // The edits only trigger a reload in a custom span; in live spans they are disabled and
        // refresh overwrites them.
        connect(edit, &QDateTimeEdit::editingFinished, this, [this] {
            if (m_span == TrendSpan::Custom)
                refresh();
        });
    }
    auto *reset = new QPushButton(QStringLiteral("Reset Zoom"), this);
    auto *exportCsvButton = new QPushButton(QStringLiteral("Export CSV\u2026"), this);
    exportCsvButton->setObjectName(QStringLiteral("exportCsv"));
    auto *pictureButton = new QPushButton(QStringLiteral("Save picture\u2026"), this);
    pictureButton->setObjectName(QStringLiteral("savePicture"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Span:"), this));
    top->addWidget(m_spanBox);
    top->addWidget(new QLabel(QStringLiteral("From"), this));
    top->addWidget(m_fromEdit);
    top->addWidget(new QLabel(QStringLiteral("to"), this));
    top->addWidget(m_toEdit);
    top->addStretch(1);
    top->addWidget(reset);
    top->addWidget(exportCsvButton);
    top->addWidget(pictureButton);

    auto *side = new QWidget(this);
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    m_traceList = new QListWidget(side);
    m_traceList->setObjectName(QStringLiteral("traceList"));
    m_siteBox = new QComboBox(side);
    m_siteBox->setObjectName(QStringLiteral("siteBox"));
    m_channelBox = new QSpinBox(side);
    // Channels are shown from 1; addChosenTrace subtracts 1 before handing the number on.
    m_channelBox->setRange(1, SitePoller::ChannelCount);
    m_channelBox->setPrefix(QStringLiteral("Channel "));
    m_kindBox = new QComboBox(side);
    for (const char *caption : KindCaptions)
        m_kindBox->addItem(QLatin1String(caption));
    auto *add = new QPushButton(QStringLiteral("Add"), side);
    auto *remove = new QPushButton(QStringLiteral("Remove"), side);
    sideColumn->addWidget(new QLabel(QStringLiteral("Traces:"), side));
    sideColumn->addWidget(m_traceList, 1);
    sideColumn->addWidget(remove);
    sideColumn->addWidget(m_siteBox);
    sideColumn->addWidget(m_channelBox);
    sideColumn->addWidget(m_kindBox);
    sideColumn->addWidget(add);

    auto *chart = new QChart;
    // Below the plot, the legend takes no width from the time axis however many traces it names.
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_view = new TrendChartView(chart, this);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(m_view);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 740});

    auto *column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(splitter, 1);

    // activated fires only on a user's choice, not on setCurrentIndex, so setSpan setting the
    // index does not call itself again.
    connect(m_spanBox, &QComboBox::activated, this, [this](int index) { setSpan(TrendSpan::Choice(index)); });
    connect(reset, &QPushButton::clicked, this, &frmTrend::resetZoom);
    connect(exportCsvButton, &QPushButton::clicked, this, &frmTrend::askAndExportCsv);
    connect(pictureButton, &QPushButton::clicked, this, &frmTrend::askAndSavePicture);
    connect(add, &QPushButton::clicked, this, &frmTrend::addChosenTrace);
    connect(remove, &QPushButton::clicked, this, &frmTrend::removeChosenTrace);
    connect(m_view, &TrendChartView::viewChangedByUser, this, &frmTrend::viewChangedByUser);
    fillSitesBox();
}

void frmTrend::fillSitesBox()
{
    // Sites with stored history come first, then any directory site not yet listed; with no
    // directory, only the stored sites are offered.
    QStringList labels = m_recorder.store().sites();
    for (int i = 0; m_sites && i < m_sites->siteCount(); ++i) {
        if (!labels.contains(m_sites->site(i).siteLabel()))
            labels << m_sites->site(i).siteLabel();
    }
    m_siteBox->clear();
    m_siteBox->addItems(labels);
}

void frmTrend::addTrace(const QString &siteLabel, int channel, TrendKind kind)
{
    const Site *site = nullptr;
    // The Site is found by label (the last match wins) and stays null when no directory site
    // carries the label.
    for (int i = 0; m_sites && i < m_sites->siteCount(); ++i) {
        if (m_sites->site(i).siteLabel() == siteLabel)
            site = &m_sites->site(i);
    }
    // When the model refuses the channel, the list and the chart are left as they were.
    if (!m_model.addChannel(describeTrendChannel(site, siteLabel, channel, kind)))
        return;
    fillTraceList();
    drawModel();
}

void frmTrend::fillTraceList()
{
    m_traceList->clear();
    QStringList sites;
    for (const TrendChannel &c : m_model.channels()) {
        m_traceList->addItem(c.siteLabel + QStringLiteral(": ") + c.name);
        if (!sites.contains(c.siteLabel))
            sites << c.siteLabel;
    }
    // Each site is named once in the title, in the order its first trace appears; with two sites
    // this gives "Trend - A, B".
    setWindowTitle(QStringLiteral("Trend - ") + sites.join(QStringLiteral(", ")));
}

QString frmTrend::legendName(const TrendChannel &trace) const
{
    // The site's name is only worth its room when the trend shows more than one site.
    const auto &traces = m_model.channels();
    const bool oneSite = std::all_of(traces.begin(), traces.end(),
                                     [&](const TrendChannel &c) { return c.siteLabel == trace.siteLabel; });
    // With traces from sites A and B, a trace named "Meter 1" on A shows as "A: Meter 1"; with
    // only A's traces it shows as "Meter 1".
    return oneSite ? trace.name : trace.siteLabel + QStringLiteral(": ") + trace.name;
}

void frmTrend::addChosenTrace()
{
    // Nothing is added while there are no sites to choose from.
    if (m_siteBox->currentText().isEmpty())
        return;
    addTrace(m_siteBox->currentText(), m_channelBox->value() - 1, TrendKind(m_kindBox->currentIndex()));
}

void frmTrend::removeChosenTrace()
{
    m_model.removeChannel(m_traceList->currentRow());
    fillTraceList();
    drawModel();
}

void frmTrend::setSpan(TrendSpan::Choice choice)
{
    // Choosing Custom from the combo keeps whatever dates the edits show at that moment.
    if (choice == TrendSpan::Custom) {
        setCustomSpan(m_fromEdit->dateTime(), m_toEdit->dateTime());
        return;
    }
    m_span = choice;
    m_live = true;
    m_spanBox->setCurrentIndex(choice);
    m_fromEdit->setEnabled(false);
    m_toEdit->setEnabled(false);
    refresh();
}

void frmTrend::setCustomSpan(const QDateTime &from, const QDateTime &to)
{
    // showCustomSpan only sets the controls; the load happens here, or, for a zoom, when the zoom
    // timer fires.
    showCustomSpan(from, to);
    refresh();
}

void frmTrend::showCustomSpan(const QDateTime &from, const QDateTime &to)
{
    m_span = TrendSpan::Custom;
    m_live = false;
    m_spanBox->setCurrentIndex(TrendSpan::Custom);
    m_fromEdit->setEnabled(true);
    m_toEdit->setEnabled(true);
    m_fromEdit->setDateTime(from);
    m_toEdit->setDateTime(to);
}

void frmTrend::refresh()
{
    // Both timers are stopped so that a pending live or zoom redraw does not repeat this one.
    m_liveTimer.stop();
    m_zoomTimer.stop();
    QDateTime from;
    QDateTime to;
    if (m_live) {
        // For a one-hour span with the clock at 12:00:00.000, the window runs from 11:00:00.001 to
        // 12:00:00.001.
        to = m_clock.now().addMSecs(1);
        from = to.addMSecs(-TrendSpan::lengthMs(m_span));
        m_fromEdit->setDateTime(from);
        m_toEdit->setDateTime(to);
    } else {
        from = m_fromEdit->dateTime();
        to = m_toEdit->dateTime();
        // An empty or reversed custom range is widened to one second after `from`.
        if (!(from < to))
            to = from.addSecs(1);
    }
    m_model.load(from, to);
    drawModel();
}

void frmTrend::takeRecorded(const QString &siteLabel)
{
    // Only live views react, and a redraw already scheduled absorbs any further recordings until
    // it runs.
    if (!m_live || m_liveTimer.isActive())
        return;
    const auto &traces = m_model.channels();
    // Recordings from sites that no trace shows are ignored.
    if (std::none_of(traces.begin(), traces.end(), [&](const TrendChannel &c) { return c.siteLabel == siteLabel; }))
        return;
    // A long span moves by a bucket at a time; redrawing it sooner would show nothing new.
    const qint64 bucket = TrendSpan::lengthMs(m_span) / TrendModel::MaxPoints;
    // The wait is one bucket of the span, clamped: a bucket under a second waits 1,000 ms and one
    // over ten minutes waits 600,000 ms.
    m_liveTimer.start(int(std::clamp<qint64>(bucket, 1000, 10 * 60 * 1000)));
}

void frmTrend::viewChangedByUser()
{
    // Axis changes made by drawModel itself would otherwise come back here as a user zoom.
    if (m_drawing)
        return;
    const auto axes = chart()->axes(Qt::Horizontal);
    // drawModel adds exactly one horizontal axis, the time axis, so the first one is it.
    auto *time = axes.isEmpty() ? nullptr : qobject_cast<QDateTimeAxis *>(axes.first());
    if (!time)
        return;
    // What is in view becomes the span, read again in its own detail once the user pauses.
    showCustomSpan(time->min(), time->max());
    // Restarting the timer on every change means a steady drag reloads only once, 300 ms after it
    // stops.
    m_zoomTimer.start();
}

void frmTrend::resetZoom()
{
    chart()->zoomReset();
    // A custom span has no length to follow live, so resetting it falls back to the last hour.
    setSpan(m_span == TrendSpan::Custom ? TrendSpan::LastHour : m_span);
}

void frmTrend::drawModel()
{
    // Raised for the whole redraw, so axis range changes made here are not taken as user zooms.
    m_drawing = true;
    QChart &c = *chart();
    // Every series and axis is removed and the axes deleted, so each draw starts from an empty
    // chart.
    c.removeAllSeries();
    for (QAbstractAxis *axis : c.axes()) {
        c.removeAxis(axis);
        delete axis;
    }
    const qint64 from = m_model.from().toMSecsSinceEpoch();
    const qint64 to = m_model.to().toMSecsSinceEpoch();
    auto *time = new QDateTimeAxis;
    // A span longer than two days shows month and day; a shorter one shows the time of day with
    // seconds.
    time->setFormat(to - from > 2 * 24 * 3600 * 1000LL ? QStringLiteral("MM-dd HH:mm") : QStringLiteral("HH:mm:ss"));
    time->setTickCount(7);
    c.addAxis(time, Qt::AlignBottom);
    auto *values = new QValueAxis;
    values->setTitleText(QStringLiteral("Reading"));
    c.addAxis(values, Qt::AlignLeft);

    // The scale covers the readings and the limits.
    double low = std::numeric_limits<double>::infinity();
    // With low at +infinity and high at -infinity, the first finite reading or limit sets both.
    double high = -low;
    int stepTraces = 0;
    const auto widen = [&low, &high](double v) {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    };
    for (size_t i = 0; i < m_model.channels().size(); ++i) {
        const TrendChannel &trace = m_model.channels()[i];
        // Status and relay traces go on the right-hand step scale, so they are counted here and do
        // not widen the reading scale.
        if (trace.kind != TrendKind::Value) {
            ++stepTraces;
            continue;
        }
        for (const TrendPoint &p : m_model.data(int(i)).points) {
            widen(p.minimum);
            widen(p.maximum);
        }
        if (trace.limits) {
            for (double limit : {trace.limits->criticalLow, trace.limits->criticalHigh, trace.limits->warningLow,
                                 trace.limits->warningHigh})
                widen(limit);
        }
    }
    // With nothing finite to show, the scale runs from 0 to 1.
    if (!std::isfinite(low)) {
        low = 0;
        high = 1;
    }
    // The margin is 5% of the range: readings from 10 to 30 give a scale from 9 to 31; a flat
    // range gets a margin of 1.
    const double margin = high > low ? (high - low) * 0.05 : 1;
    values->setRange(low - margin, high + margin);

    for (const TrendChannel &trace : m_model.channels()) {
        if (trace.kind != TrendKind::Value || !trace.limits)
            continue;
        const TrendLimits &l = *trace.limits;
        const double top = high + margin;
        const double bottom = low - margin;
        // Critical bands run from their limit out to the edge of the scale, and warning bands stop
        // at the critical limits: with a warning high of 80 and a critical high of 90, 80 to 90 is
        // yellow and 90 up to the top is red.
        addBand(c, from, to, l.criticalHigh, top, Qt::red, time, values);
        addBand(c, from, to, bottom, l.criticalLow, Qt::red, time, values);
        addBand(c, from, to, l.warningHigh, std::min(l.criticalHigh, top), QColor(230, 180, 0), time, values);
        addBand(c, from, to, std::max(l.criticalLow, bottom), l.warningLow, QColor(230, 180, 0), time, values);
    }

    QValueAxis *steps = nullptr;
    if (stepTraces > 0) {
        steps = new QValueAxis;
        steps->setLabelsVisible(false);
        steps->setGridLineVisible(false);
        // With n step traces the bases are 0, 1.5, 3 and so on, each line spanning base to base +
        // 1; two traces give a scale from -0.25 to 2.75.
        steps->setRange(-0.25, (stepTraces - 1) * StepPitch + 1.25);
        c.addAxis(steps, Qt::AlignRight);
    }
    // A step line's last state is drawn up to now or to the end of the span, whichever comes
    // first, but never back before its last change.
    const qint64 lastStepEnd = std::min(to, m_clock.now().toMSecsSinceEpoch());
    int stepIndex = 0;
    for (size_t i = 0; i < m_model.channels().size(); ++i) {
        const TrendChannel &trace = m_model.channels()[i];
        const TrendData &d = m_model.data(int(i));
        const QColor colour = traceColour(i);
        if (trace.kind != TrendKind::Value) {
            auto *line = new QLineSeries;
            line->setName(legendName(trace));
            line->setColor(colour);
            const double base = stepIndex++ * StepPitch;
            for (size_t k = 0; k < d.steps.size(); ++k) {
                // Each change gets two points at the same time, first with the old state and then
                // with the new one: off at 0 and on at 5000 gives (0,0), (5000,0), (5000,1), a
                // square edge.
                if (k > 0)
                    line->append(double(d.steps[k].ms), base + (d.steps[k - 1].on ? 1 : 0));
                line->append(double(d.steps[k].ms), base + (d.steps[k].on ? 1 : 0));
            }
            if (!d.steps.empty())
                line->append(double(std::max(lastStepEnd, d.steps.back().ms)), base + (d.steps.back().on ? 1 : 0));
            c.addSeries(line);
            line->attachAxis(time);
            line->attachAxis(steps);
            continue;
        }
        // Bucketed data draws the min-to-max spread of each bucket as a shaded area behind the
        // mean line; the area has no legend entry.
        if (d.bucketed) {
            auto *upper = new QLineSeries;
            auto *lower = new QLineSeries;
            for (const TrendPoint &p : d.points) {
                upper->append(double(p.ms), p.maximum);
                lower->append(double(p.ms), p.minimum);
            }
            auto *range = new QAreaSeries(upper, lower);
            upper->setParent(range);
            lower->setParent(range);
            QColor fill = colour;
            fill.setAlpha(60);
            range->setBrush(fill);
            range->setPen(Qt::NoPen);
            c.addSeries(range);
            range->attachAxis(time);
            range->attachAxis(values);
            for (QLegendMarker *marker : c.legend()->markers(range))
                marker->setVisible(false);
        }
        auto *line = new QLineSeries;
        // The " (mean)" suffix tells the reader that the line of a bucketed trace is the bucket
        // average, not the raw readings.
        line->setName(d.bucketed ? legendName(trace) + QStringLiteral(" (mean)") : legendName(trace));
        line->setColor(colour);
        for (const TrendPoint &p : d.points)
            line->append(double(p.ms), p.value);
        c.addSeries(line);
        line->attachAxis(time);
        line->attachAxis(values);
        if (!d.alarms.empty()) {
            // Alarms are marked as red triangles at their time and reading, with a legend entry of
            // their own.
            auto *marks = new QScatterSeries;
            marks->setName(legendName(trace) + QStringLiteral(" alarms"));
            marks->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
            marks->setMarkerSize(14);
            marks->setColor(Qt::red);
            marks->setBorderColor(Qt::darkRed);
            for (const TrendAlarmMark &a : d.alarms)
                marks->append(double(a.ms), a.value);
            c.addSeries(marks);
            marks->attachAxis(time);
            marks->attachAxis(values);
        }
    }
    // The time axis is set to the model's whole span, so gaps at either end stay visible.
    time->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    m_drawing = false;
}

bool frmTrend::exportCsv(const QString &path)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failure at any step leaves an existing
    // file untouched and shows the file's error text.
    if (file.open(QIODevice::WriteOnly) && file.write(m_model.csv().toUtf8()) >= 0 && file.commit())
        return true;
    m_dialogs.message(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()), QStringLiteral("Trend"),
                      Dialogs::Icon::Exclamation);
    return false;
}

bool frmTrend::savePicture(const QString &path)
{
    // The picture is a grab of the chart view as shown; a failed save gives no reason, only the
    // path.
    if (m_view->grab().save(path, "PNG"))
        return true;
    m_dialogs.message(QStringLiteral("Unable to write %1").arg(path), QStringLiteral("Trend"),
                      Dialogs::Icon::Exclamation);
    return false;
}

void frmTrend::askAndExportCsv()
{
    // The dialog may run its own event loop, during which this window can be deleted; the QPointer
    // then turns null and the export is skipped. An empty path means the dialog was cancelled.
    QPointer<frmTrend> self(this);
    const QString path = m_dialogs.saveFileName({QStringLiteral("Export CSV"), QStringLiteral("CSV files (*.csv)|*.csv"),
                                                 QStringLiteral("trend.csv"), QStringLiteral("csv"), 1, QString()});
    if (self && !path.isEmpty())
        exportCsv(path);
}

void frmTrend::askAndSavePicture()
{
    // The same guard applies here: nothing is saved if the window went away during the dialog or
    // no path was chosen.
    QPointer<frmTrend> self(this);
    const QString path = m_dialogs.saveFileName({QStringLiteral("Save picture"),
                                                 QStringLiteral("PNG pictures (*.png)|*.png"),
                                                 QStringLiteral("trend.png"), QStringLiteral("png"), 1, QString()});
    if (self && !path.isEmpty())
        savePicture(path);
}
