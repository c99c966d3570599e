#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

// A korvo-sim process for end-to-end tests and benchmarks. It is found through the KORVO_SIM
// environment variable (set by CTest) and reports its pseudo-terminal on its first output line.
class SimProcess
{
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Starts the simulator with these options and waits (event loop running) for its device line.
    bool start(const QStringList &options, int timeoutMs = 10000);
    void stop();
    // Types a line on the simulator's console and waits for its answer ("ok" or an error); returns
    // the answer's last line.
    QString console(const QString &line, int timeoutMs = 5000);
    // The console's "show": the live state, its last line the alarm counts and the clock.
    QString show(int timeoutMs = 5000);
    // The unit's whole state as the console's "dump" prints it (one JSON line), waited for until
    // it has arrived complete; empty when it does not come in time.
    QJsonObject dump(int timeoutMs = 10000);
    // One channel's state out of a fresh dump.
    QJsonObject channel(int c);

    // Lets the event loop run until the simulator has printed `text` (at any time since it
    // started), or the time is up.
    bool waitForOutput(const QString &text, int timeoutMs = 5000);

    QString devicePath() const { return m_device; }
    QString output() const { return m_output; }
    static QString program();

private:
    // Types a line and lets the event loop run until `complete` holds for what the simulator
    // printed since, or the time is up; returns that output.
    QString exchange(const QString &line, int timeoutMs, const std::function<bool(const QString &)> &complete);
    // Reads the simulator's output until `complete` holds for what it printed from `from` on.
    QString awaitOutput(qsizetype from, int timeoutMs, const std::function<bool(const QString &)> &complete);

    QProcess m_process;
    QString m_device;
    QString m_output;
};
