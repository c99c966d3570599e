#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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

    QString devicePath() const { return m_device; }
    QString output() const { return m_output; }
    static QString program();

private:
    QProcess m_process;
    QString m_device;
    QString m_output;
};
