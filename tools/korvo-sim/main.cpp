#include "LinkAlias.h"
#include "PtyPort.h"
#include "SimConsole.h"
#include "SimOptions.h"
#include "SimUnit.h"
#include "StopSignals.h"
#include "UnitLine.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

void say(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvo-sim"));

    SimOptions options;
    QString message;
    bool helpOnly = false;
    if (!options.parse(app.arguments(), &message, &helpOnly)) {
        say(helpOnly ? stdout : stderr, helpOnly ? message : QStringLiteral("korvo-sim: ") + message);
        return helpOnly ? 0 : 2;
    }

    SimUnit unit(*options.variant, options.factory, options.seed);
    unit.setBoardRevision(quint8(options.boardRevision));
    if (!options.memoryFolder.isEmpty() && !unit.useMemoryFolder(options.memoryFolder, &message)) {
        say(stderr, QStringLiteral("korvo-sim: ") + message);
        return 1;
    }

    PtyPort port;
    if (!port.open(&message)) {
        say(stderr, QStringLiteral("korvo-sim: ") + message);
        return 1;
    }
    port.setPacing(options.pacingBaud);

    UnitLine line(unit, options.line);
    QObject::connect(&port, &PtyPort::received, &line, [&](const QByteArray &bytes) {
        line.setLineBaud(port.lineBaud());
        line.receive(bytes);
    });
    QObject::connect(&line, &UnitLine::transmit, &port, &PtyPort::write);
    QObject::connect(&line, &UnitLine::baudChanged, &port, [&](int baud) {
        if (port.pacing() > 0)
            port.setPacing(baud);
    });

    LinkAlias alias;
    if (!options.linkPath.isEmpty() && !alias.create(options.linkPath, port.devicePath(), &message)) {
        say(stderr, QStringLiteral("korvo-sim: ") + message);
        return 1;
    }

    // The first line names the device, for scripts and tests that start the simulator.
    say(stdout, QStringLiteral("KORVO-SIM DEVICE ") + port.devicePath());

    SimConsole console(unit, line);
    QObject::connect(&console, &SimConsole::output, &app, [](const QString &text) { say(stdout, text); });
    QObject::connect(&console, &SimConsole::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    console.attach(0);
    if (!options.quiet)
        QObject::connect(&unit, &SimUnit::activity, &app,
                         [](const QString &text) { say(stdout, QStringLiteral("unit: ") + text); });

    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &unit, &SimUnit::tick);
    if (options.tickMs > 0)
        ticker.start(options.tickMs);

    StopSignals stop;
    QObject::connect(&stop, &StopSignals::stopRequested, &app, &QCoreApplication::quit);

    say(stdout, QStringLiteral("korvo-sim: %1 ready on %2%3")
                    .arg(options.variant->name, port.devicePath(),
                         options.linkPath.isEmpty() ? QString() : QStringLiteral(" (") + options.linkPath + QLatin1Char(')')));
    return app.exec();
}
