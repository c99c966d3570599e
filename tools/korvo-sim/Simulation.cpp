/*
 * Builds one simulated unit with its surroundings and runs it. The constructor connects the
 * pseudo-terminal port to the unit's line, and the console's requests to unplug, replug and quit.
 * start loads the state file, opens the port, alias and optional TCP, HTTP and control listeners,
 * runs the set-up commands, then picks how unit time passes. In deterministic mode the clock
 * starts at a fixed moment and every request advances time; otherwise a heartbeat timer does.
 * unplug and replug close and reopen the port, and replug re-creates the alias.
 */
#include "Simulation.h"

#include "ControlServer.h"
#include "TcpLink.h"
#include "UnitVariant.h"
#include "WebServer.h"

namespace {
// Where the unit's clock starts in a deterministic run.
const QDateTime DeterministicStart(QDate(2026, 1, 1), QTime(0, 0));
} // namespace

Simulation::Simulation(const SimOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_unit(*options.variant, options.factory, options.seed)
    , m_line(m_unit, options.line)
    , m_console(m_unit, m_line)
{
    m_unit.setBoardRevision(quint8(options.boardRevision));
    connect(&m_port, &PtyPort::received, &m_line, [this](const QByteArray &bytes) {
        // The port's current baud is handed to the line before each chunk, so the line treats the
        // bytes at the rate the host chose.
        m_line.setLineBaud(m_port.lineBaud());
        m_line.receive(bytes);
    });
    connect(&m_line, &UnitLine::transmit, &m_port, &PtyPort::write);
    connect(&m_line, &UnitLine::baudChanged, &m_port, [this](int baud) {
        // Pacing follows the unit's new baud only while pacing is on; a port left at zero stays
        // unpaced.
        if (m_port.pacing() > 0)
            m_port.setPacing(baud);
    });
    // Queued: the line asks from inside the port's own read.
    connect(&m_line, &UnitLine::closeRequested, this, &Simulation::unplug, Qt::QueuedConnection);
    connect(&m_console, &SimConsole::unplugRequested, this, &Simulation::unplug, Qt::QueuedConnection);
    connect(&m_console, &SimConsole::replugRequested, this, &Simulation::replug, Qt::QueuedConnection);
    connect(&m_console, &SimConsole::quitRequested, this, &Simulation::quitRequested, Qt::QueuedConnection);
    if (!options.quiet)
        connect(&m_unit, &SimUnit::activity, this, [this](const QString &text) { emit output(QStringLiteral("unit: ") + text); });
    m_heartbeat.setInterval(HeartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &Simulation::heartbeat);
}

Simulation::~Simulation() = default;

bool Simulation::start(QString *error)
{
    // start returns false at the first step that fails, with `error` filled in; the parts opened
    // before that step stay open.
    if (!m_options.stateFile.isEmpty() && !m_unit.useStateFile(m_options.stateFile, error))
        return false;
    if (!m_port.open(error))
        return false;
    m_port.setPacing(m_options.pacingBaud);
    if (!m_options.linkPath.isEmpty() && !m_alias.create(m_options.linkPath, m_port.devicePath(), error))
        return false;
    if (m_options.tcpPort >= 0) {
        m_tcp = std::make_unique<TcpLink>(m_unit, m_options.line);
        if (!m_tcp->listen(quint16(m_options.tcpPort), error))
            return false;
    }
    if (m_options.httpPort >= 0) {
        m_web = std::make_unique<WebServer>(m_unit, m_options.webPrepareMs);
        if (!m_web->listen(quint16(m_options.httpPort), error))
            return false;
    }
    if (!m_options.controlPath.isEmpty()) {
        m_control = std::make_unique<ControlServer>(m_console, m_unit, m_line);
        if (!m_control->listen(m_options.controlPath, error))
            return false;
    }
    for (const QString &command : std::as_const(m_options.setupCommands)) {
        const QString reply = m_console.execute(command);
        // Each set-up command must reply exactly "ok"; any other reply stops start with "command:
        // reply" as the error.
        if (reply != QLatin1String("ok")) {
            *error = QStringLiteral("%1: %2").arg(command, reply);
            return false;
        }
    }

    // For example, tickMs 500 and fast 2 give 1 s of unit time per tick; with tickMs 0 the tick
    // falls back to 1000 ms, so 1 s times fast.
    const double tickSeconds = (m_options.tickMs > 0 ? m_options.tickMs : 1000) / 1000.0 * m_options.fast;
    if (m_options.deterministic) {
        m_unit.clock().startAt(DeterministicStart);
        // Meters move with each request only when tickMs is positive.
        m_unit.setTimePerRequest(tickSeconds, m_options.tickMs > 0);
    } else {
        m_sinceMove.start();
        m_heartbeat.start();
    }
    return true;
}

quint16 Simulation::tcpPort() const
{
    return m_tcp ? m_tcp->port() : 0;
}

quint16 Simulation::httpPort() const
{
    return m_web ? m_web->port() : 0;
}

void Simulation::heartbeat()
{
    // For example, fast 10 lets each 100 ms heartbeat pass 1 s of unit time.
    const double seconds = HeartbeatMs / 1000.0 * m_options.fast;
    // The clock and alarm timers advance on every heartbeat, but meters are held back here and
    // moved below in batches.
    m_unit.elapse(seconds, false);
    if (m_options.tickMs <= 0)
        return;
    m_meterSeconds += seconds;
    // Meter time builds up until tickMs host milliseconds have passed since the last move; then it
    // is applied in one step and reset.
    if (m_sinceMove.elapsed() < m_options.tickMs)
        return;
    m_sinceMove.restart();
    m_unit.channels().advance(m_meterSeconds);
    m_meterSeconds = 0;
}

void Simulation::unplug()
{
    if (!m_port.isOpen())
        return;
    m_port.close();
    emit output(QStringLiteral("korvo-sim: device unplugged"));
}

void Simulation::replug()
{
    if (m_port.isOpen())
        return;
    QString error;
    // The alias is created again so that it names the reopened port's device path.
    if (!m_port.open(&error) || (!m_options.linkPath.isEmpty() && !m_alias.create(m_options.linkPath, m_port.devicePath(), &error))) {
        emit output(QStringLiteral("korvo-sim: replug failed: ") + error);
        return;
    }
    // Pacing is set again after reopening, as start does.
    m_port.setPacing(m_options.pacingBaud);
    emit output(QStringLiteral("korvo-sim: replugged on ") + m_port.devicePath());
}
