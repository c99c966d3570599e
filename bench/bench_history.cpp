// What the readings history costs.
//
// 1. Ten sites of 32 channels (a unit with three expansion chassis each), every one polling its
//    own korvo-sim over a pseudo-terminal every 500 ms with no window, measured once without the
//    history and once with a store and a recorder following every site: the process's CPU time
//    per poll of each run, their ratio, and the time the recorder's slot takes (it gathers the
//    polled group and calls HistoryStore::record), bracketed by slots connected before and after
//    it on the site's signal.
// 2. A week of one channel at a million readings (one every 0.6048 s) among other sites' and
//    channels' readings (the day before written through HistoryStore::record, whose time a call
//    is shown, the week in one transaction of plain inserts, after which record() calls catch up
//    the week's minute summaries as a week of polling would have left them): HistoryStore::buckets
//    over the whole week in buckets of five minutes (2016 of them, as a trend of a week asks), the
//    first call on a freshly opened store and the median of five more, in wall and CPU time; and
//    HistoryStore::changes over the same week, which a trend of a week also reads.
//
// usage: bench_history [--seconds N (5 or more, default 30)]
//   (korvo-sim from $KORVO_SIM or the build tree)

#include "BenchSites.h"
#include "Clock.h"
#include "Dialogs.h"
#include "HistoryRecorder.h"
#include "HistoryStore.h"
#include "Program.h"
#include "Site.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace BenchSites;

constexpr int Expansions = 3;
constexpr int Baud = 38400;
constexpr int SettleMs = 2000;

// The CPU time of this thread alone: the recorder's slot runs on it, and under a loaded machine
// its wall time also counts the time other processes had the core.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

HistoryStore::ProblemReport reportTo(QStringList &problems)
{
    return [&problems](const QString &message) { problems << message; };
}

// Measured stretches of polling: the polls all sites made and the CPU time the process took.
struct PollingRun
{
    int polls = 0;
    double cpu = 0;
    double wallSeconds = 0;
    // The recorder's slot, when the history is on.
    qint64 recordWallNs = 0;
    qint64 recordCpuNs = 0;

    double cpuPerPollMs() const { return polls > 0 ? 1000.0 * cpu / polls : 0.0; }

    PollingRun &operator+=(const PollingRun &other)
    {
        polls += other.polls;
        cpu += other.cpu;
        wallSeconds += other.wallSeconds;
        recordWallNs += other.recordWallNs;
        recordCpuNs += other.recordCpuNs;
        return *this;
    }
};

class PollingSites
{
public:
    PollingSites(Program &program, int count)
    {
        for (int i = 0; i < count; ++i) {
            m_sites.push_back(std::make_unique<Site>(program, i));
            m_sites.back()->setAccessLevel(3);
            QObject::connect(m_sites.back().get(), &Site::channelsUpdated, m_sites.back().get(), [this] {
                if (m_counting)
                    ++m_run.polls;
            });
        }
    }

    ~PollingSites()
    {
        for (auto &site : m_sites) {
            if (site->IsConnected())
                site->Disconnect();
        }
    }

    // Connects every site and waits until each found its expansion chassis and polls steadily.
    bool connect()
    {
        for (size_t i = 0; i < m_sites.size(); ++i) {
            if (!m_sites[i]->Connect()) {
                std::fprintf(stderr, "site %zu did not connect\n", i + 1);
                return false;
            }
        }
        const bool found = waitFor(
            [&] {
                return std::all_of(m_sites.begin(), m_sites.end(),
                                   [](const auto &site) { return site->CurExpanNum() == Expansions; });
            },
            10000);
        if (!found)
            std::fprintf(stderr, "not every site found its %d expansion chassis\n", Expansions);
        return found;
    }

    // Makes the recorder follow every site, between two slots that time it: Qt calls the slots
    // of a signal in the order they were connected.
    void record(HistoryRecorder &recorder)
    {
        for (auto &site : m_sites) {
            QObject::connect(site.get(), &Site::channelsUpdated, &recorder, [this] {
                m_startedWall = nowNs();
                m_startedCpu = threadCpuNs();
            });
            recorder.follow(*site);
            QObject::connect(site.get(), &Site::channelsUpdated, &recorder, [this] {
                if (!m_counting)
                    return;
                m_run.recordWallNs += nowNs() - m_startedWall;
                m_run.recordCpuNs += threadCpuNs() - m_startedCpu;
            });
        }
    }

    PollingRun measure(int ms)
    {
        m_run = PollingRun{};
        m_counting = true;
        const CpuTimes before = CpuTimes::now();
        QElapsedTimer wall;
        wall.start();
        runEventLoop(ms);
        m_run.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        const CpuTimes after = CpuTimes::now();
        m_counting = false;
        m_run.cpu = (after.user - before.user) + (after.sys - before.sys);
        return m_run;
    }

    QStringList labels() const
    {
        QStringList result;
        for (const auto &site : m_sites)
            result << site->siteLabel();
        result.removeDuplicates();
        return result;
    }

private:
    std::vector<std::unique_ptr<Site>> m_sites;
    bool m_counting = false;
    PollingRun m_run;
    qint64 m_startedWall = 0;
    qint64 m_startedCpu = 0;
};

void printRun(const char *name, const PollingRun &run)
{
    std::printf("%-12s %6d polls in %5.1f s, CPU %6.2f s = %5.1f %% of one core, %.3f ms CPU per poll\n", name,
                run.polls, run.wallSeconds, run.cpu, 100.0 * run.cpu / run.wallSeconds, run.cpuPerPollMs());
}

bool measurePolling(int seconds)
{
    constexpr int SiteCount = 10;
    QTemporaryDir home;
    SilentDialogs dialogs;
    SystemClock clock;
    Program program(home.path(), dialogs, clock);
    std::vector<std::unique_ptr<SimProcess>> sims;
    if (!startSims(program, home.path(), SiteCount, Expansions, Baud, sims))
        return false;
    PollingSites sites(program, SiteCount);
    if (!sites.connect())
        return false;

    runEventLoop(SettleMs); // let every site reach its steady polling

    // The machine's load drifts: rounds without and with the history take turns. The recorder
    // of a round goes with it, and with the recorder its connections.
    constexpr int Rounds = 3;
    QStringList problems;
    HistoryStore store(home.path() + QStringLiteral("/history/readings.db"), reportTo(problems));
    const QStringList labels = sites.labels();
    PollingRun off;
    PollingRun on;
    qint64 rows = 0;
    for (int round = 0; round < Rounds; ++round) {
        off += sites.measure(seconds * 1000 / Rounds);
        HistoryRecorder recorder(store, clock);
        sites.record(recorder);
        const QDateTime from = clock.now();
        on += sites.measure(seconds * 1000 / Rounds);
        const QDateTime to = clock.now().addMSecs(1);
        for (const QString &label : labels) {
            for (int channel = 0; channel < (Expansions + 1) * 8; ++channel)
                rows += qint64(store.readings(label, channel, from, to).size());
        }
    }

    std::printf("%d sites x %d channels polling korvo-sim every %d ms, line %d baud, no window; %d rounds each\n",
                SiteCount, (Expansions + 1) * 8, PollIntervalMs, Baud, Rounds);
    printRun("history off", off);
    printRun("history on", on);
    if (off.polls == 0 || on.polls == 0 || off.cpu <= 0) {
        std::fprintf(stderr, "the sites did not poll\n");
        return false;
    }
    const double ratio = on.cpuPerPollMs() / off.cpuPerPollMs();
    std::printf("CPU per poll, history on / off: %.2f\n", ratio);
    std::printf("history adds %.1f %% to polling's CPU (aim: under 20 %%)\n", 100.0 * (ratio - 1));
    std::printf("the recorder's slot (gathering the group, HistoryStore::record): %.2f s CPU (%.2f s wall) in total, "
                "%.1f us CPU (%.1f us wall) per poll\n",
                double(on.recordCpuNs) / 1e9, double(on.recordWallNs) / 1e9, double(on.recordCpuNs) / 1e3 / on.polls,
                double(on.recordWallNs) / 1e3 / on.polls);
    // The slot's own CPU time is steadier on a loaded machine than the difference of two runs.
    const double slotMsPerPoll = double(on.recordCpuNs) / 1e6 / on.polls;
    std::printf("the recorder's slot alone is %.1f %% of polling's CPU per poll without history\n",
                100.0 * slotMsPerPoll / off.cpuPerPollMs());

    // Sites with the same label share their rows, so the rows are checked against the polls only
    // when every label is distinct.
    std::printf("rows stored while measuring: %lld, for %d polls of 8 channels under %lld site labels\n",
                static_cast<long long>(rows), on.polls, static_cast<long long>(labels.size()));
    const bool allStored = labels.size() < SiteCount ? rows > 0 : rows == qint64(on.polls) * 8;
    if (!problems.isEmpty() || !allStored) {
        std::fprintf(stderr, "the history did not store every poll: %s\n",
                     qPrintable(problems.join(QLatin1Char('\n'))));
        return false;
    }
    return true;
}

// The filled week: the channel measured, and how much else the table holds.
constexpr qint64 WeekMs = 7LL * 24 * 3600 * 1000;
constexpr qint64 WeekStartMs = 1767225600000; // 2026-01-01 00:00 UTC
constexpr int WeekRows = 1000000;
constexpr qint64 OtherStepMs = 30000;
const QString MeasuredSite = QStringLiteral("Site 1");
constexpr int MeasuredChannel = 0;

double wave(qint64 ms, int channel)
{
    return 50.0 + 40.0 * std::sin(double(ms) / 3.6e6 * (1 + channel)) + double((ms / 1000) % 7);
}

// Four sites of eight channels; the measured channel is one of them.
constexpr int FillSites = 4;
constexpr int FillChannels = 8;

// Through HistoryStore::record, as the recorder writes: the day before the week, every site's
// eight channels once a minute.
bool fillDayBefore(HistoryStore &store, qint64 *calls)
{
    for (qint64 ms = WeekStartMs - 24 * 3600 * 1000; ms < WeekStartMs; ms += 60000) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        for (int site = 1; site <= FillSites; ++site) {
            QList<HistoryStore::Reading> readings;
            for (int channel = 0; channel < FillChannels; ++channel)
                readings.push_back({channel, wave(ms, channel + site), true, false, false, 255});
            if (!store.record(QStringLiteral("Site %1").arg(site), at, QStringLiteral("31/12/25 00:00:00"), readings))
                return false;
            ++*calls;
        }
    }
    return true;
}

// The week, in one transaction of plain inserts into the store's table: a million record()
// calls, one transaction each, would take a quarter of an hour. The measured channel every 0.6048 s,
// the other channels of the four sites every 30 s. The number of rows written, or -1.
qint64 fillWeek(const QString &path)
{
    const QString name = QStringLiteral("bench-fill");
    qint64 rows = 0;
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open() && db.transaction()) {
            QSqlQuery siteId(db);
            siteId.prepare(QStringLiteral("SELECT id FROM sites WHERE label = ?"));
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO readings (site, channel, pc_ms, unit_time, value, status, raise, "
                                          "lower, alarm) VALUES (?, ?, ?, '01/01/26 00:00:00', ?, 1, 0, 0, 255)"));
            done = true;
            for (int site = 1; done && site <= FillSites; ++site) {
                siteId.bindValue(0, QStringLiteral("Site %1").arg(site));
                done = siteId.exec() && siteId.next();
                const qint64 id = done ? siteId.value(0).toLongLong() : -1;
                siteId.finish();
                for (int channel = 0; done && channel < FillChannels; ++channel) {
                    const bool measured = QStringLiteral("Site %1").arg(site) == MeasuredSite && channel == MeasuredChannel;
                    const qint64 count = measured ? WeekRows : WeekMs / OtherStepMs;
                    for (qint64 i = 0; done && i < count; ++i) {
                        const qint64 ms = WeekStartMs + i * WeekMs / count;
                        insert.bindValue(0, id);
                        insert.bindValue(1, channel);
                        insert.bindValue(2, ms);
                        insert.bindValue(3, wave(ms, channel + site));
                        done = insert.exec();
                        ++rows;
                    }
                }
            }
            if (!done)
                std::fprintf(stderr, "the week's inserts failed: %s %s\n", qPrintable(siteId.lastError().text()),
                             qPrintable(insert.lastError().text()));
            done = done && db.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done ? rows : -1;
}

bool measureWeekQuery()
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/readings.db");
    QStringList problems;
    QElapsedTimer timer;
    timer.start();
    qint64 calls = 0;
    {
        HistoryStore store(path, reportTo(problems));
        if (!fillDayBefore(store, &calls)) {
            std::fprintf(stderr, "record() failed: %s\n", qPrintable(problems.join(QLatin1Char('\n'))));
            return false;
        }
    }
    const double recordSeconds = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    const qint64 weekRows = fillWeek(path);
    if (weekRows < 0)
        return false;
    const double bulkSeconds = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    {
        // Each poll sums up at most ten minutes that are over; a week of polling has summed up
        // every minute of it.
        HistoryStore store(path, reportTo(problems));
        const QDateTime after = QDateTime::fromMSecsSinceEpoch(WeekStartMs + WeekMs + 1000, Qt::UTC);
        for (qint64 step = 0; step <= WeekMs / (10 * HistoryStore::MinuteMs) + 2; ++step) {
            if (!store.record(QStringLiteral("Catch-up"), after.addMSecs(step), QString(), {{0, 0, false, false, false, 255}})) {
                std::fprintf(stderr, "record() failed: %s\n", qPrintable(problems.join(QLatin1Char('\n'))));
                return false;
            }
        }
    }
    const double summarySeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("fill: the day before through %lld record() calls of 8 channels in %.1f s (%.0f us each), the week's "
                "%lld rows in one transaction in %.1f s, their minute summaries in %.1f s\n",
                static_cast<long long>(calls), recordSeconds, 1e6 * recordSeconds / double(calls),
                static_cast<long long>(weekRows), bulkSeconds, summarySeconds);

    HistoryStore store(path, reportTo(problems));
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(WeekStartMs, Qt::UTC);
    const QDateTime to = from.addMSecs(WeekMs);
    constexpr qint64 BucketMs = 5 * HistoryStore::MinuteMs;
    constexpr qint64 BucketCount = WeekMs / BucketMs;
    std::vector<double> times;
    std::vector<double> cpuTimes;
    std::vector<HistoryStore::Bucket> buckets;
    for (int call = 0; call < 6; ++call) {
        const qint64 cpuBefore = threadCpuNs();
        timer.restart();
        buckets = store.buckets(MeasuredSite, MeasuredChannel, from, to, BucketMs);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpuTimes.push_back(double(threadCpuNs() - cpuBefore) / 1e6);
    }
    qint64 counted = 0;
    for (const HistoryStore::Bucket &b : buckets)
        counted += b.count;
    const double cold = times.front();
    const double coldCpu = cpuTimes.front();
    std::sort(times.begin() + 1, times.end());
    std::sort(cpuTimes.begin() + 1, cpuTimes.end());
    const qint64 tableRows = calls * FillChannels + weekRows;
    std::printf("one week of one channel: %lld rows (%lld in the table), %zu buckets of %lld ms\n",
                static_cast<long long>(counted), static_cast<long long>(tableRows), buckets.size(),
                static_cast<long long>(BucketMs));
    std::printf("buckets(): first call %.1f ms (%.1f ms CPU), median of 5 more %.1f ms (%.1f ms CPU) (aim: under "
                "100 ms)\n",
                cold, coldCpu, times[3], cpuTimes[3]);
    // A trend of a week also asks for the moments the lamp, the relays or the alarm changed.
    timer.restart();
    const qint64 changesCpuBefore = threadCpuNs();
    const auto changes = store.changes(MeasuredSite, MeasuredChannel, from, to, 5001);
    std::printf("changes(): %zu over the week in %.1f ms (%.1f ms CPU)\n", changes.size(),
                double(timer.nsecsElapsed()) / 1e6, double(threadCpuNs() - changesCpuBefore) / 1e6);
    if (counted != WeekRows || qint64(buckets.size()) != BucketCount) {
        std::fprintf(stderr, "the buckets hold %lld readings in %zu buckets, not %d in %lld\n",
                     static_cast<long long>(counted), buckets.size(), WeekRows, static_cast<long long>(BucketCount));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int seconds = 30;
    bool ok = args.size() == 1;
    if (args.size() == 3 && args[1] == QLatin1String("--seconds"))
        seconds = args[2].toInt(&ok);
    if (!ok || seconds < 5) {
        std::fprintf(stderr, "usage: bench_history [--seconds N (5 or more)]\n");
        return 2;
    }
    if (!measurePolling(seconds))
        return 1;
    return measureWeekQuery() ? 0 : 1;
}
