// Ten sites of 32 channels (a unit with three expansion chassis each), every one polling its own
// korvo-sim over a pseudo-terminal every 500 ms and shown in its site panel, all panels in one
// window: polls per second per site and in total, the share of the polls its interval asks for
// that each site got, the CPU time the program takes as a share of one core, how much of it goes
// to updating and painting the panels, and the peak memory. The last line is the lowest share.
// Runs under the offscreen platform unless another is set.
//
// usage: bench_ten_sites [--sites N (default 10)] [--seconds N (5 or more, default 30)] [--hidden]
//                        [--baud N]
//   (korvo-sim from $KORVO_SIM or the build tree)
//   --sites 30 is the thirty-site case.
//   --hidden leaves the window unshown, so nothing draws: the cost of the polling alone.
//   --baud paces the simulators like a serial line of that speed (default 38400; 0: no pacing).

#include "BenchSites.h"
#include "Clock.h"
#include "Dialogs.h"
#include "MeterDial.h"
#include "Program.h"
#include "SimProcess.h"
#include "Site.h"
#include "SitePanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace BenchSites;

constexpr int Groups = SitePanel::MaxExpansions + 1;
constexpr int Channels = Groups * 8;
constexpr int PanelWidth = 1000;
constexpr int PanelHeight = 640;
constexpr int PanelsPerRow = 5;

// Times the repaints of the window (the whole backing-store update) and, within them, the paint
// events the widgets get, while `counting` is on.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (!counting || (type != QEvent::Paint && type != QEvent::UpdateRequest))
            return QApplication::notify(receiver, event);
        const qint64 start = nowNs();
        const bool result = QApplication::notify(receiver, event);
        const qint64 spent = nowNs() - start;
        if (type == QEvent::Paint) {
            paintNs += spent;
            ++paintEvents;
        } else {
            repaintNs += spent;
            ++repaints;
        }
        return result;
    }

    bool counting = false;
    qint64 paintNs = 0;
    qint64 paintEvents = 0;
    qint64 repaintNs = 0;
    qint64 repaints = 0;
};

// What one site did while counting: its polls by group, the polls whose readings differed from
// the group's previous ones, and the time its panel took to take in the answers (the dials draw
// into their pictures there).
struct SiteTally
{
    std::array<int, Groups> polls{};
    int changedPolls = 0;
    qint64 panelUpdateNs = 0;
    std::array<double, Channels> lastValues{};

    int totalPolls() const
    {
        int n = 0;
        for (int p : polls)
            n += p;
        return n;
    }
};

// A site and its panel, with the timing hooks around the panel's slots: Qt calls the slots of a
// signal in the order they were connected, so a hook connected before the panel and one after it
// bracket the panel's work.
struct MeasuredSite
{
    MeasuredSite(Program &program, int index, QWidget *window, const bool &counting)
        : site(std::make_unique<Site>(program, index))
    {
        site->setAccessLevel(3);
        auto begin = [this, &counting] {
            if (counting)
                started = nowNs();
        };
        auto end = [this, &counting] {
            if (counting)
                tally.panelUpdateNs += nowNs() - started;
        };
        QObject::connect(site.get(), &Site::channelsUpdated, site.get(), begin);
        QObject::connect(site.get(), &Site::statusChanged, site.get(), begin);
        panel = new SitePanel(program, *site, window);
        QObject::connect(site.get(), &Site::statusChanged, site.get(), end);
        QObject::connect(site.get(), &Site::channelsUpdated, site.get(), [this, &counting, end](int group) {
            end();
            if (counting)
                countPoll(group);
        });
        panel->setGeometry(index % PanelsPerRow * PanelWidth, index / PanelsPerRow * PanelHeight, PanelWidth,
                           PanelHeight);
    }

    void countPoll(int group)
    {
        if (group < 0 || group >= Groups)
            return;
        ++tally.polls[size_t(group)];
        bool changed = false;
        for (int c = group * 8; c < group * 8 + 8; ++c) {
            const double value = site->channel(c).value;
            changed = changed || value != tally.lastValues[size_t(c)];
            tally.lastValues[size_t(c)] = value;
        }
        tally.changedPolls += changed ? 1 : 0;
    }

    // Pictures the dials of the shown tab and of the hidden tabs have drawn so far.
    std::array<qint64, 2> dialPictures() const
    {
        std::array<qint64, 2> drawn{};
        for (int c = 0; c < Channels; ++c)
            drawn[c / 8 == panel->currentTab() ? 0 : 1] += panel->MeterObj(c).paintCount();
        return drawn;
    }

    void startCounting()
    {
        tally = SiteTally{};
        for (int c = 0; c < Channels; ++c)
            tally.lastValues[size_t(c)] = site->channel(c).value;
    }

    std::unique_ptr<Site> site;
    SitePanel *panel;
    SiteTally tally;
    qint64 started = 0;
};

struct Options
{
    int sites = 10;
    int seconds = 30;
    bool hidden = false;
    int baud = 38400;
};

bool parseOptions(const QStringList &args, Options *options)
{
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--hidden")) {
            options->hidden = true;
        } else if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            bool ok = false;
            options->seconds = args[++i].toInt(&ok);
            // Fewer seconds may see too few polls of a site to cover its four groups.
            if (!ok || options->seconds < 5)
                return false;
        } else if (args[i] == QLatin1String("--sites") && i + 1 < args.size()) {
            bool ok = false;
            options->sites = args[++i].toInt(&ok);
            if (!ok || options->sites < 1 || options->sites > 250)
                return false;
        } else if (args[i] == QLatin1String("--baud") && i + 1 < args.size()) {
            bool ok = false;
            options->baud = args[++i].toInt(&ok);
            if (!ok || options->baud < 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    Options options;
    if (!parseOptions(app.arguments(), &options)) {
        std::fprintf(stderr, "usage: bench_ten_sites [--sites N] [--seconds N (5 or more)] [--hidden] [--baud N]\n");
        return 2;
    }

    QTemporaryDir home;
    SilentDialogs dialogs;
    SystemClock clock;
    Program program(home.path(), dialogs, clock);
    std::vector<std::unique_ptr<SimProcess>> sims;
    if (!startSims(program, home.path(), options.sites, Groups - 1, options.baud, sims))
        return 1;

    std::vector<std::unique_ptr<MeasuredSite>> sites;
    QWidget window;
    window.setWindowTitle(QStringLiteral("bench_ten_sites"));
    window.resize(PanelsPerRow * PanelWidth, (options.sites + PanelsPerRow - 1) / PanelsPerRow * PanelHeight);
    for (int i = 0; i < options.sites; ++i)
        sites.push_back(std::make_unique<MeasuredSite>(program, i, &window, app.counting));
    if (!options.hidden)
        window.show();

    int exitCode = 0;
    for (int i = 0; i < options.sites; ++i) {
        if (!sites[size_t(i)]->site->Connect()) {
            std::fprintf(stderr, "site %d did not connect\n", i + 1);
            exitCode = 1;
        }
    }
    const bool allTabs = waitFor(
        [&] {
            for (const auto &s : sites)
                if (s->site->CurExpanNum() != Groups - 1 || s->panel->tabCount() != Groups)
                    return false;
            return true;
        },
        10000);
    if (exitCode == 0 && !allTabs) {
        std::fprintf(stderr, "not every site found its %d expansion chassis\n", Groups - 1);
        exitCode = 1;
    }

    if (exitCode == 0) {
        runEventLoop(2000); // let every site reach its steady polling
        std::array<qint64, 2> picturesBefore{};
        for (auto &s : sites) {
            s->startCounting();
            const auto drawn = s->dialPictures();
            picturesBefore[0] += drawn[0];
            picturesBefore[1] += drawn[1];
        }
        app.paintNs = app.paintEvents = app.repaintNs = app.repaints = 0;
        app.counting = true;
        const CpuTimes before = CpuTimes::now();
        QElapsedTimer wall;
        wall.start();
        runEventLoop(options.seconds * 1000);
        const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        const CpuTimes after = CpuTimes::now();
        app.counting = false;

        const double cpu = (after.user - before.user) + (after.sys - before.sys);
        const int timerMs = sites.front()->site->pollInterval();
        std::printf("%d sites x %d channels, poll interval %d ms (timer %d ms per group), line %s, window %s, %.1f s\n",
                    options.sites, Channels, PollIntervalMs, timerMs,
                    options.baud > 0 ? qPrintable(QString::number(options.baud) + QStringLiteral(" baud")) : "unpaced",
                    options.hidden ? "hidden" : "shown", wallSeconds);
        // The poll timer asks for one group poll per interval.
        const double asked = wallSeconds * 1000.0 / timerMs;
        double lowestShare = 1e9;
        std::printf("site  polls/s   polls by group        new readings   of asked\n");
        int totalPolls = 0;
        qint64 panelNs = 0;
        for (int i = 0; i < options.sites; ++i) {
            const SiteTally &t = sites[size_t(i)]->tally;
            totalPolls += t.totalPolls();
            panelNs += t.panelUpdateNs;
            const double share = t.totalPolls() / asked;
            lowestShare = std::min(lowestShare, share);
            std::printf("%4d  %7.2f   %4d %4d %4d %4d   %5.1f %%        %5.1f %%\n", i + 1, t.totalPolls() / wallSeconds,
                        t.polls[0], t.polls[1], t.polls[2], t.polls[3],
                        t.totalPolls() ? 100.0 * t.changedPolls / t.totalPolls() : 0.0, 100.0 * share);
            for (int g = 0; g < Groups; ++g) {
                if (t.polls[size_t(g)] == 0) {
                    std::fprintf(stderr, "site %d never polled group %d\n", i + 1, g);
                    exitCode = 1;
                }
            }
            if (t.changedPolls == 0) {
                std::fprintf(stderr, "site %d saw no reading change\n", i + 1);
                exitCode = 1;
            }
        }
        std::printf("total %7.2f polls/s\n", totalPolls / wallSeconds);
        std::printf("CPU %.2f s (user %.2f, sys %.2f) = %.1f %% of one core\n", cpu, after.user - before.user,
                    after.sys - before.sys, 100.0 * cpu / wallSeconds);
        std::printf("event-loop sleeps (voluntary context switches): %.0f per second\n",
                    double(after.waits - before.waits) / wallSeconds);
        auto share = [&](qint64 ns) { return cpu > 0 ? 100.0 * double(ns) / 1e9 / cpu : 0.0; };
        std::printf("panel updates (slots, dials drawing their pictures): %.2f s = %.1f %% of the CPU time\n",
                    double(panelNs) / 1e9, share(panelNs));
        std::printf("window repaints: %lld, %.2f s = %.1f %% of the CPU time; of it paint events: %lld, %.2f s = %.1f %%\n",
                    static_cast<long long>(app.repaints), double(app.repaintNs) / 1e9, share(app.repaintNs),
                    static_cast<long long>(app.paintEvents), double(app.paintNs) / 1e9, share(app.paintNs));
        std::array<qint64, 2> pictures{};
        for (const auto &s : sites) {
            const auto drawn = s->dialPictures();
            pictures[0] += drawn[0];
            pictures[1] += drawn[1];
        }
        std::printf("dial pictures drawn: %.1f per second on the shown tabs, %lld on the hidden ones\n",
                    double(pictures[0] - picturesBefore[0]) / wallSeconds,
                    static_cast<long long>(pictures[1] - picturesBefore[1]));
        std::printf("peak RSS %.1f MiB\n", double(after.maxRssKiB) / 1024.0);
        std::printf("lowest share of the polls asked for: ratio %.2f\n", lowestShare);
    }

    for (auto &s : sites) {
        if (s->site->IsConnected())
            s->site->Disconnect();
    }
    return exitCode;
}
