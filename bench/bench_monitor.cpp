// What korvo-monitor's memory does over a long run with units that misbehave.
//
// One korvo-monitor process watches three korvo-sim units of a prepared home: one on a serial
// line (COM1), one behind a dial-up modem on COM2 and one through its web server on loopback,
// each polled every 500 ms, with moving meters, an occasional alarm of their own and a harmless
// fault on a few percent of their answers. The monitor reconnects a lost site every 2 s. While
// it runs, faults come at random moments drawn from a fixed seed: the serial unit unplugged and
// plugged back a few seconds later, the modem's carrier dropped, the next answers of a unit
// dropped, and alarms pushed at random channels.
//
// Printed: the monitor's resident set (VmRSS from /proc) at the end of the warm-up and at the
// end of the run, the growth between them and its least-squares slope per hour over every sample,
// the peak of the samples and the process's own high-water mark, its open file descriptors at
// both ends, the faults injected, the sites' lines of `korvo-monitor --status`, then, after
// SIGTERM, the monitor's exit status and how long the stop took, the lines of its message log
// and of its error log, and the polls each site left in the readings history
// (data/history.sqlite, opened read-only once the monitor has ended).
//
// usage: bench_monitor [--seconds N (30 or more, default 600)] [--log FILE (the monitor's whole
//        message log, with a line for each fault injected)]
//   (korvo-monitor from $KORVO_MONITOR, korvo-sim from $KORVO_SIM, or both from the build tree)

#include "LocalPort.h"
#include "MonitorHome.h"
#include "SimProcess.h"
#include "Site.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int PollMs = 500;
constexpr int RetrySeconds = 2;
constexpr int FaultRatePercent = 3;
constexpr int SampleMs = 5000;
constexpr int MaxWarmUpMs = 20000;
constexpr int StopLimitMs = 30000;
constexpr unsigned FaultSeed = 20261214;
const QString Phone = QStringLiteral("5550100");

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::max(ms, 0), &loop, &QEventLoop::quit);
    loop.exec();
}

// One field of /proc/PID/status in KiB; -1 when the process is gone.
long procStatusKiB(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int openDescriptors(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

double mib(long kib)
{
    return double(kib) / 1024.0;
}

struct Sample
{
    double seconds; // since the monitor started
    long rssKiB;
};

// KiB per hour of a straight line through the samples.
double slopePerHour(const std::vector<Sample> &samples)
{
    if (samples.size() < 2)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Sample &s : samples) {
        sx += s.seconds;
        sy += double(s.rssKiB);
        sxx += s.seconds * s.seconds;
        sxy += s.seconds * double(s.rssKiB);
    }
    const double n = double(samples.size());
    const double d = n * sxx - sx * sx;
    return d > 0 ? 3600.0 * (n * sxy - sx * sy) / d : 0;
}

// The monitor's message log on its standard error: counted, its last lines kept for a failure.
struct MonitorLogTail
{
    qint64 lines = 0;
    QStringList last;
    QByteArray partial;
    std::unique_ptr<QFile> copy; // the whole log, with --log FILE

    void take(const QByteArray &bytes)
    {
        if (copy)
            copy->write(bytes);
        partial += bytes;
        qsizetype end;
        while ((end = partial.indexOf('\n')) >= 0) {
            ++lines;
            last << QString::fromUtf8(partial.left(end));
            if (last.size() > 15)
                last.removeFirst();
            partial.remove(0, end + 1);
        }
    }
};

struct Units
{
    SimProcess serial;
    SimProcess modem;
    SimProcess web;
    quint16 webPort = 0;

    bool start(const QString &home)
    {
        const QStringList lively{QStringLiteral("--scenario"), QStringLiteral("demo"), QStringLiteral("--tick"),
                                 QStringLiteral("250"), QStringLiteral("--fault-rate"),
                                 QString::number(FaultRatePercent), QStringLiteral("--quiet")};
        webPort = unusedLocalPort();
        return started(serial, QStringList{QStringLiteral("--home"), home, QStringLiteral("--port"),
                                           QStringLiteral("1"), QStringLiteral("--seed"), QStringLiteral("11")}
                                   + lively,
                       "serial")
               && started(modem,
                          QStringList{QStringLiteral("--home"), home, QStringLiteral("--port"), QStringLiteral("2"),
                                      QStringLiteral("--modem"), QStringLiteral("--phone"), Phone,
                                      QStringLiteral("--dial-ms"), QStringLiteral("300"), QStringLiteral("--seed"),
                                      QStringLiteral("12")}
                              + lively,
                          "modem")
               && started(web,
                          QStringList{QStringLiteral("--http"), QString::number(webPort), QStringLiteral("--seed"),
                                      QStringLiteral("13")}
                              + lively,
                          "web");
    }

    static bool started(SimProcess &sim, const QStringList &options, const char *name)
    {
        if (sim.start(options))
            return true;
        std::fprintf(stderr, "the %s korvo-sim did not start: %s\n", name, qPrintable(sim.output()));
        return false;
    }
};

// Three sites, one per unit, sealed into the home's site files and named by its workspace. A site
// connects only with a serial port number set, whatever its connection type, as one set up in the
// desktop program always has.
bool prepareSites(MonitorHome &m, quint16 webPort)
{
    {
        SiteRecord &r = m.addSite(QStringLiteral("Serial Unit"), PollMs).record;
        r.ConnType = Site::ConnSerial;
        r.Ser.PortNum = 1;
    }
    {
        SiteRecord &r = m.addSite(QStringLiteral("Modem Unit"), PollMs).record;
        r.ConnType = Site::ConnModem;
        r.Ser.PortNum = 2;
        r.Mdm.PortNum = 2;
        r.Mdm.PhoneNum = Phone;
    }
    {
        SiteRecord &r = m.addSite(QStringLiteral("Web Unit"), PollMs).record;
        r.ConnType = Site::ConnWebServer;
        r.Ser.PortNum = 3;
        r.INET.HostAddress = QStringLiteral("127.0.0.1");
        r.INET.PortNum = webPort;
    }
    return m.saveSites();
}

// Faults at random moments from a fixed seed, through the units' consoles.
class FaultInjector
{
public:
    // note: told of every fault as it is injected (for the --log copy).
    FaultInjector(Units &units, std::function<void(const QString &)> note)
        : m_units(units), m_random(FaultSeed), m_note(std::move(note))
    {
    }

    // Called often; injects whatever is due at `ms` (since the start of the run).
    void tick(qint64 ms)
    {
        if (m_replugAt >= 0 && ms >= m_replugAt) {
            answer("replug", m_units.serial.console(QStringLiteral("replug")));
            m_replugAt = -1;
        }
        if (m_nextAt < 0)
            m_nextAt = ms + between(3000, 12000);
        if (ms < m_nextAt)
            return;
        m_nextAt = ms + between(3000, 12000);
        switch (between(0, 3)) {
        case 0:
            if (m_replugAt >= 0)
                break; // still out
            answer("unplug", m_units.serial.console(QStringLiteral("unplug")));
            m_replugAt = ms + between(1000, 8000);
            break;
        case 1:
            answer("modem drop", m_units.modem.console(QStringLiteral("modem drop")));
            break;
        case 2: {
            SimProcess &sim = unit();
            answer("fault any drop 3", sim.console(QStringLiteral("fault any drop 3")), &sim);
            break;
        }
        default: {
            SimProcess &sim = unit();
            answer("alarm", sim.console(QStringLiteral("alarm %1 %2").arg(between(1, 8)).arg(between(1, 6))), &sim);
            break;
        }
        }
    }

    // Puts a unit still unplugged back, so that the last status shows every line.
    void finish()
    {
        if (m_replugAt >= 0)
            answer("replug", m_units.serial.console(QStringLiteral("replug")));
        m_replugAt = -1;
    }

    void print() const
    {
        std::printf("faults injected:");
        for (const auto &[name, count] : m_counts)
            std::printf(" %s %d,", name.c_str(), count);
        std::printf(" refused by a unit %d\n", m_refused);
        for (const QString &refusal : m_refusals.mid(0, 5))
            std::printf("  refused: %s\n", qPrintable(refusal));
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    SimProcess &unit()
    {
        switch (between(0, 2)) {
        case 0:
            return m_units.serial;
        case 1:
            return m_units.modem;
        default:
            return m_units.web;
        }
    }

    QString unitName(const SimProcess *sim) const
    {
        return sim == &m_units.serial ? QStringLiteral("serial") : sim == &m_units.modem ? QStringLiteral("modem") : QStringLiteral("web");
    }

    void answer(const std::string &name, const QString &reply, const SimProcess *sim = nullptr)
    {
        if (m_note)
            m_note(QString::fromStdString(name) + (sim ? QStringLiteral(" (%1 unit)").arg(unitName(sim)) : QString()));
        auto it = std::find_if(m_counts.begin(), m_counts.end(), [&](const auto &c) { return c.first == name; });
        if (it == m_counts.end())
            m_counts.emplace_back(name, 1);
        else
            ++it->second;
        // A notice of the unit (such as "device unplugged") may follow the "ok".
        if (reply.isEmpty() || reply.contains(QLatin1String("error"))) {
            ++m_refused;
            m_refusals << QString::fromStdString(name) + QStringLiteral(": ") + reply.trimmed();
        }
    }

    Units &m_units;
    std::mt19937 m_random;
    std::function<void(const QString &)> m_note;
    qint64 m_nextAt = -1;
    qint64 m_replugAt = -1;
    std::vector<std::pair<std::string, int>> m_counts;
    int m_refused = 0;
    QStringList m_refusals;
};

// The polls each site left in the history: a poll stores every channel of its group at one time.
void printPolls(const QString &path)
{
    if (!QFile::exists(path)) {
        std::printf("polls in the history: none (%s was not written)\n", qPrintable(path));
        return;
    }
    const QString name = QStringLiteral("bench-monitor-history");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            std::printf("polls in the history: cannot open %s: %s\n", qPrintable(path), qPrintable(db.lastError().text()));
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT s.label, COUNT(DISTINCT r.pc_ms), COUNT(*) FROM sites s "
                                       "LEFT JOIN readings r ON r.site = s.id GROUP BY s.id ORDER BY s.label"))) {
                std::printf("polls in the history: %s\n", qPrintable(q.lastError().text()));
            } else {
                qint64 total = 0;
                while (q.next()) {
                    std::printf("polls in the history: %-12s %7lld polls, %8lld rows\n",
                                qPrintable(q.value(0).toString()), q.value(1).toLongLong(), q.value(2).toLongLong());
                    total += q.value(1).toLongLong();
                }
                std::printf("polls in the history: %lld in all\n", static_cast<long long>(total));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The faults the monitor trapped and went on after.
void printErrorLog(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::printf("the monitor's error log: empty\n");
        return;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::printf("the monitor's error log: %lld lines\n", static_cast<long long>(lines.size()));
    for (const QString &line : lines.mid(0, 5))
        std::printf("  %s\n", qPrintable(line.trimmed()));
}

void printStatus(const MonitorHome &m)
{
    QProcess status;
    status.start(MonitorHome::monitorProgram(), {QStringLiteral("--home"), m.path(), QStringLiteral("--status")});
    if (!status.waitForFinished(10000)) {
        status.kill();
        status.waitForFinished();
        std::printf("--status did not answer\n");
        return;
    }
    for (const QString &line : QString::fromUtf8(status.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        std::printf("status: %s\n", qPrintable(line));
    if (status.exitCode() != 0)
        std::printf("status: exit %d: %s", status.exitCode(), status.readAllStandardError().constData());
}

int run(int seconds, const QString &logPath)
{
    if (qEnvironmentVariableIsEmpty("KORVO_SIM"))
        qputenv("KORVO_SIM", QByteArray(KORVO_SIM_PATH));
    if (qEnvironmentVariableIsEmpty("KORVO_MONITOR"))
        qputenv("KORVO_MONITOR", QByteArray(KORVO_MONITOR_PATH));

    MonitorHome m;
    if (!m.usersWritten) {
        std::fprintf(stderr, "the users file was not written\n");
        return 1;
    }
    QDir().mkpath(m.program().portMapDirectory());
    Units units;
    if (!units.start(m.path()))
        return 1;
    if (!prepareSites(m, units.webPort)) {
        std::fprintf(stderr, "the site files or the workspace were not written\n");
        return 1;
    }

    QProcess monitor;
    MonitorLogTail log;
    if (!logPath.isEmpty()) {
        log.copy = std::make_unique<QFile>(logPath);
        if (!log.copy->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(logPath), qPrintable(log.copy->errorString()));
            return 1;
        }
    }
    QObject::connect(&monitor, &QProcess::readyReadStandardError, &monitor,
                     [&] { log.take(monitor.readAllStandardError()); });
    QObject::connect(&monitor, &QProcess::readyReadStandardOutput, &monitor, [&] { (void)monitor.readAllStandardOutput(); });
    monitor.start(MonitorHome::monitorProgram(),
                  m.arguments({QStringLiteral("--retry-seconds"), QString::number(RetrySeconds)}));
    if (!monitor.waitForStarted(10000)) {
        std::fprintf(stderr, "korvo-monitor did not start: %s\n", qPrintable(monitor.errorString()));
        return 1;
    }
    const qint64 pid = monitor.processId();
    QElapsedTimer clock;
    clock.start();
    const qint64 runMs = qint64(seconds) * 1000;
    const qint64 warmUpMs = std::min<qint64>(MaxWarmUpMs, runMs / 3);

    FaultInjector faults(units, [&log](const QString &fault) {
        if (log.copy)
            log.copy->write(QStringLiteral("%1 bench: %2\n")
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), fault)
                                .toUtf8());
    });
    std::vector<Sample> samples;
    long peak = 0;
    int fdsAtStart = -1;
    qint64 nextSampleAt = warmUpMs;
    while (clock.elapsed() < runMs && monitor.state() == QProcess::Running) {
        const qint64 now = clock.elapsed();
        faults.tick(now);
        if (now >= nextSampleAt) {
            const long rss = procStatusKiB(pid, "VmRSS");
            if (rss > 0) {
                samples.push_back({double(now) / 1000.0, rss});
                peak = std::max(peak, rss);
                if (fdsAtStart < 0)
                    fdsAtStart = openDescriptors(pid);
            }
            nextSampleAt += SampleMs;
        }
        runFor(int(std::min<qint64>(200, runMs - clock.elapsed())));
    }
    faults.finish();
    if (monitor.state() != QProcess::Running) {
        std::fprintf(stderr, "korvo-monitor ended by itself after %.1f s (exit %d); its last lines:\n%s\n",
                     double(clock.elapsed()) / 1000.0, monitor.exitCode(), qPrintable(log.last.join(QLatin1Char('\n'))));
        return 1;
    }
    // The last sample, after the last fault's replug has had a moment.
    runFor(std::min(SampleMs, RetrySeconds * 1000 + 1000));
    const long endRss = procStatusKiB(pid, "VmRSS");
    const long highWater = procStatusKiB(pid, "VmHWM");
    const int fdsAtEnd = openDescriptors(pid);
    if (endRss > 0) {
        samples.push_back({double(clock.elapsed()) / 1000.0, endRss});
        peak = std::max(peak, endRss);
    }
    printStatus(m);

    QElapsedTimer stopping;
    stopping.start();
    monitor.terminate(); // SIGTERM
    {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&monitor, &QProcess::finished, &loop, &QEventLoop::quit);
        limit.start(StopLimitMs);
        if (monitor.state() != QProcess::NotRunning)
            loop.exec();
    }
    const double stopSeconds = double(stopping.nsecsElapsed()) / 1e9;
    const bool stopped = monitor.state() == QProcess::NotRunning;
    if (!stopped) {
        monitor.kill();
        monitor.waitForFinished(5000);
    }
    log.take(monitor.readAllStandardError());

    std::printf("korvo-monitor watching 3 units (serial, modem, web; %d %% faulty answers, polled every %d ms, "
                "retry every %d s) for %d s, sampled every %d s after a warm-up of %lld s\n",
                FaultRatePercent, PollMs, RetrySeconds, seconds, SampleMs / 1000, static_cast<long long>(warmUpMs / 1000));
    faults.print();
    if (samples.empty()) {
        std::printf("no memory sample was taken\n");
    } else {
        const long startRss = samples.front().rssKiB;
        const long lastRss = samples.back().rssKiB;
        std::printf("VmRSS after warm-up %.2f MiB, at the end %.2f MiB, growth %+.2f MiB (%+ld KiB) over %.0f s\n",
                    mib(startRss), mib(lastRss), mib(lastRss - startRss), lastRss - startRss,
                    samples.back().seconds - samples.front().seconds);
        std::printf("VmRSS trend over %zu samples %+.0f KiB per hour; peak of the samples %.2f MiB, VmHWM %.2f MiB\n",
                    samples.size(), slopePerHour(samples), mib(peak), mib(highWater));
        const size_t step = std::max<size_t>(1, samples.size() / 10);
        std::printf("VmRSS timeline:");
        for (size_t i = 0; i < samples.size(); i += step)
            std::printf(" %.0fs=%.2f", samples[i].seconds, mib(samples[i].rssKiB));
        if ((samples.size() - 1) % step != 0)
            std::printf(" %.0fs=%.2f", samples.back().seconds, mib(samples.back().rssKiB));
        std::printf(" MiB\n");
    }
    std::printf("open file descriptors after warm-up %d, at the end %d\n", fdsAtStart, fdsAtEnd);
    if (!stopped)
        std::printf("SIGTERM: still running after %.1f s, killed\n", stopSeconds);
    else if (monitor.exitStatus() == QProcess::CrashExit)
        std::printf("SIGTERM: crashed after %.2f s\n", stopSeconds);
    else
        std::printf("SIGTERM: exit status %d after %.2f s\n", monitor.exitCode(), stopSeconds);
    std::printf("the monitor's message log: %lld lines\n", static_cast<long long>(log.lines));
    if (!stopped || monitor.exitStatus() == QProcess::CrashExit || monitor.exitCode() != 0)
        std::printf("its last lines:\n%s\n", qPrintable(log.last.join(QLatin1Char('\n'))));
    printErrorLog(m.program().errorLogFile());
    printPolls(m.program().dataDirectory() + QStringLiteral("history.sqlite"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int seconds = 600;
    QString logPath;
    bool ok = true;
    for (int i = 1; ok && i < args.size(); i += 2) {
        ok = i + 1 < args.size();
        if (ok && args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt(&ok);
        else if (ok && args[i] == QLatin1String("--log"))
            logPath = args[i + 1];
        else
            ok = false;
    }
    if (!ok || seconds < 30) {
        std::fprintf(stderr, "usage: bench_monitor [--seconds N (30 or more, default 600)] [--log FILE]\n");
        return 2;
    }
    return run(seconds, logPath);
}
