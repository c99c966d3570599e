/*
 * Runs the simulator from the command line: it parses the options, starts the Simulation, prints
 * where it can be reached, then runs the Qt event loop until a quit request or a stop signal.
 * Output from both the simulation and the console goes to standard output as one flushed line
 * each. The banner lines come only after start succeeds, because the ports they report come from
 * the running simulation.
 */
#include "Program.h"
#include "SimOptions.h"
#include "Simulation.h"
#include "StopSignals.h"
#include "UnitVariant.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(std::FILE *to, const QString &text)
{
    // Flushing after every line lets a process reading through a pipe see each line at once, since
    // stdout there is usually block-buffered.
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvo-sim"));
    QCoreApplication::setApplicationVersion(Program::versionNumber());

    SimOptions options;
    QString message;
    bool helpOnly = false;
    // helpOnly marks a parse that stopped to show help: the text goes to stdout with exit status
    // 0. Any other failure goes to stderr with status 2.
    if (!options.parse(app.arguments(), &message, &helpOnly)) {
        say(helpOnly ? stdout : stderr, helpOnly ? message : QStringLiteral("korvo-sim: ") + message);
        return helpOnly ? 0 : 2;
    }

    Simulation simulation(options);
    QObject::connect(&simulation, &Simulation::output, &app, [](const QString &text) { say(stdout, text); });
    QObject::connect(&simulation, &Simulation::quitRequested, &app, &QCoreApplication::quit);
    // Exit status 1 means the start failed, distinct from 2 for a wrong command line.
    if (!simulation.start(&message)) {
        say(stderr, QStringLiteral("korvo-sim: ") + message);
        return 1;
    }

    // The first line names the device, for scripts and tests that start the simulator.
    say(stdout, QStringLiteral("KORVO-SIM DEVICE ") + simulation.devicePath());
    // A negative port turns that listener off; the number printed is the one the simulation
    // reports, not the option's value.
    if (options.tcpPort >= 0)
        say(stdout, QStringLiteral("korvo-sim: TCP on 127.0.0.1:%1").arg(simulation.tcpPort()));
    if (options.httpPort >= 0)
        say(stdout, QStringLiteral("korvo-sim: web server on http://127.0.0.1:%1/").arg(simulation.httpPort()));
    if (!options.controlPath.isEmpty())
        say(stdout, QStringLiteral("korvo-sim: control channel on ") + options.controlPath);

    SimConsole &console = simulation.console();
    QObject::connect(&console, &SimConsole::output, &app, [](const QString &text) { say(stdout, text); });
    console.attach(0);

    StopSignals stop;
    QObject::connect(&stop, &StopSignals::stopRequested, &app, &QCoreApplication::quit);

    say(stdout, QStringLiteral("korvo-sim: %1 ready on %2%3")
                    .arg(options.variant->name, simulation.devicePath(),
                         options.linkPath.isEmpty() ? QString() : QStringLiteral(" (") + options.linkPath + QLatin1Char(')')));
    return app.exec();
}
