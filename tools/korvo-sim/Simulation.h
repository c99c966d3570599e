#pragma once

#include "LinkAlias.h"
#include "PtyPort.h"
#include "SimConsole.h"
#include "SimOptions.h"
#include "SimUnit.h"
#include "UnitLine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class ControlServer;
class TcpLink;
class WebServer;

// One simulated unit with everything around it, as the command line asks: the unit, its serial
// line on a pseudo-terminal (and the alias naming it), the TCP adapter, the web server, the
// console and the control channel, and the passing of unit time.
class Simulation : public QObject
{
    Q_OBJECT
public:
    // Unit time is let pass in steps of this many host milliseconds.
    static constexpr int HeartbeatMs = 100;

    explicit Simulation(const SimOptions &options, QObject *parent = nullptr);
    ~Simulation() override;

    // Loads the state file, opens the line and the listeners and runs the set-up commands.
    bool start(QString *error);

    QString devicePath() const { return m_port.devicePath(); }
    quint16 tcpPort() const;
    quint16 httpPort() const;

    SimUnit &unit() { return m_unit; }
    UnitLine &line() { return m_line; }
    SimConsole &console() { return m_console; }

signals:
    // A line for whoever watches the simulation.
    void output(const QString &text);
    void quitRequested();

private:
    void heartbeat();
    void unplug();
    void replug();

    SimOptions m_options;
    SimUnit m_unit;
    PtyPort m_port;
    UnitLine m_line;
    LinkAlias m_alias;
    SimConsole m_console;
    std::unique_ptr<TcpLink> m_tcp;
    std::unique_ptr<WebServer> m_web;
    std::unique_ptr<ControlServer> m_control;
    QTimer m_heartbeat;
    QElapsedTimer m_sinceMove;
    double m_meterSeconds = 0;  // unit time the meters have still to catch up with
};
