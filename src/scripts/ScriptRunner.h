#pragma once

#include "ScriptList.h"
#include "vbs/Engine.h"

#include <QObject>
#include <QTimer>

#include <chrono>

class Program;
class ScriptSites;

// Runs the enabled scripts of the list on their intervals, one after another on the program's
// thread, each as a Sub of one engine that sees every site. A runaway script is stopped by the
// engine's limits and reported; the list goes on with the next row.
class ScriptRunner : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMs = ScriptList::TickSeconds * 1000;
    static constexpr int StartDelayMs = 500;
    static constexpr std::chrono::milliseconds RunTimeLimit{30000};
    static constexpr qint64 RunStepLimit = 50'000'000;

    enum class Indicator { Disabled, Idle, Running }; // black, red, green

    ScriptRunner(Program &program, const ScriptSites &sites, QObject *parent = nullptr);
    ~ScriptRunner() override;

    ScriptList &list() { return m_list; }
    const ScriptList &list() const { return m_list; }
    korvo::vbs::Engine &engine() { return m_engine; }
    void setPrompts(korvo::vbs::ScriptPrompts *prompts) { m_engine.setPrompts(prompts); }
    // How long one run may take before the engine stops it (RunTimeLimit, RunStepLimit unless set).
    void setLimits(std::chrono::milliseconds time, qint64 steps)
    {
        m_timeLimit = time;
        m_stepLimit = steps;
    }

    // Loads every enabled script afresh into a reset engine and starts the timer when any was
    // loaded. While a script runs this waits for it to finish.
    void CheckScriptStart();
    void stop();
    bool timerActive() const { return m_timer.isActive(); }
    bool running() const { return m_ticking; }
    Indicator indicator(int row) const { return m_indicators.value(row, Indicator::Disabled); }

    // One tick of the timer (the tests call it directly).
    void tick();

    // The text handed to the engine for row `row` (from 0): the file wrapped in its own Sub.
    static QString procedureName(int row);
    static QString wrap(int row, const QString &fileText);
    // A script file as text; nullopt when it cannot be read.
    static std::optional<QString> readScript(const QString &path);

signals:
    // The rows were rebuilt: one entry per list row, in order.
    void rowsReset(const QStringList &fileNames);
    void indicatorChanged(int row, ScriptRunner::Indicator indicator);
    // A row was disabled because its file or its procedure went missing.
    void rowDisabled(int row);

private:
    void setIndicator(int row, Indicator indicator);
    void runRow(int row);
    void report(int row, const korvo::vbs::ScriptError &error);
    void disableRow(int row);

    Program &m_program;
    const ScriptSites &m_sites;
    ScriptList m_list;
    korvo::vbs::Engine m_engine;
    QTimer m_timer;
    QList<Indicator> m_indicators;
    std::chrono::milliseconds m_timeLimit = RunTimeLimit;
    qint64 m_stepLimit = RunStepLimit;
    bool m_ticking = false;
    bool m_restartPending = false;
};
