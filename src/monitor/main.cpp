// korvo-monitor: the workspace's sites watched, logged and alarmed with nobody logged in.
//
// Usage: see MonitorOptions::usage(). Exit status 0 after a clean stop (SIGTERM, SIGINT),
// 1 when the start is refused (with one line on standard error saying why), 2 for a wrong
// command line; --status exits 0 while the monitor runs and 3 when it does not.

#include "Clock.h"
#include "ConsoleDialogs.h"
#include "InstanceGuard.h"
#include "Monitor.h"
#include "MonitorCredentials.h"
#include "MonitorLog.h"
#include "MonitorOptions.h"
#include "MonitorStatus.h"
#include "Program.h"
#include "QtLogPrinter.h"
#include "StopSignals.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>

#include <unistd.h>

namespace {

constexpr int TrimIntervalMs = 60000;

int refuse(const QString &why, int status = 1)
{
    QTextStream(stderr) << "korvo-monitor: " << why << '\n';
    return status;
}

// A service or a cron job has no session folder; Qt would complain of that on every start before
// making one of its own. The monitor makes the same private folder without the complaint.
void providePrivateRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString folder = QDir::temp().filePath(QStringLiteral("runtime-korvo-monitor-%1").arg(::geteuid()));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

int printStatus(const QString &home)
{
    const QString data = QDir(home).filePath(QStringLiteral("data"));
    QString problem;
    const std::optional<MonitorStatus::Snapshot> status =
        MonitorStatus::read(QDir(data).filePath(QStringLiteral("monitor.status")), &problem);
    if (!status)
        return refuse(problem, 3);
    QTextStream out(stdout);
    for (const MonitorStatus::SiteLine &line : status->sites)
        out << line.text() << '\n';
    out.flush();
    if (status->running && InstanceGuard::holderIsAlive(home))
        return 0;
    return refuse(QStringLiteral("not running; the status above is of %1")
                      .arg(status->written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                  3);
}

} // namespace

int main(int argc, char **argv)
{
    // The data logs' printed delivery draws its pages as the desktop program does, on a screen
    // of its own in memory: the monitor never needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    providePrivateRuntimeFolder();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvo-monitor"));
    QCoreApplication::setApplicationVersion(Program::versionText());

    const MonitorOptions options = MonitorOptions::parse(app.arguments().mid(1));
    if (options.help) {
        QTextStream(stdout) << MonitorOptions::usage();
        return 0;
    }
    if (options.version) {
        QTextStream(stdout) << "korvo-monitor " << Program::versionNumber() << '\n';
        return 0;
    }
    if (!options.error.isEmpty())
        return refuse(options.error + QStringLiteral(" (korvo-monitor --help)"), 2);
    if (!QDir(options.home).exists())
        return refuse(QStringLiteral("the program folder %1 does not exist").arg(options.home));
    const QString home = QDir(options.home).absolutePath() + QLatin1Char('/');
    if (options.status)
        return printStatus(home);

    SystemClock clock;
    MonitorLog log(clock);
    ConsoleDialogs dialogs([&log](const QString &title, const QString &text) { log.dialogLine(title, text); });
    Program program(home, dialogs, clock);

    const MonitorCredentials credentials =
        MonitorCredentials::read(options.credentialsPath(program.dataDirectory()), options.user,
                                 options.credentialsHandedOver() ? MonitorCredentials::Source::ServiceManager
                                                                 : MonitorCredentials::Source::OwnFile);
    if (!credentials.error.isEmpty())
        return refuse(credentials.error);

    // The desktop program and the monitor must never both drive the same lines.
    InstanceGuard guard(program.programDirectory());
    if (!guard.tryAcquire())
        return refuse(QStringLiteral("KorvoController or another korvo-monitor is already running on %1").arg(home));

    log.follow(program);
    // Installed before the start, so that a stop asked for meanwhile waits for the event loop
    // instead of killing the process halfway through its start.
    StopSignals stopSignals;
    QtLogPrinter printer;
    Monitor monitor(program, log, &printer);
    const QString refused = monitor.start({credentials.user, credentials.password, options.workspace,
                                           options.retrySeconds * 1000});
    if (!refused.isEmpty())
        return refuse(refused);

    // The allocator keeps what a burst of traffic freed (each thread of the network code has an
    // arena of its own) until told otherwise; a service that runs for months hands it back now
    // and then, so that its size stays that of what it holds.
    QTimer trim;
    QObject::connect(&trim, &QTimer::timeout, [] { ::malloc_trim(0); });
    trim.start(TrimIntervalMs);

    QObject::connect(&stopSignals, &StopSignals::stopRequested, &monitor, &Monitor::stop);
    QObject::connect(&monitor, &Monitor::finished, &app, &QGuiApplication::quit);
    return app.exec();
}
