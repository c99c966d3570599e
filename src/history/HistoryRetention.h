#pragma once

#include <QObject>
#include <QTimer>

class Clock;
class HistoryStore;

// How long the readings history keeps what it recorded: a number of days for the whole program
// ("HistoryDays" of the options file; 0 keeps everything). Old readings go a step at a time, so
// that a large backlog (after the setting was lowered) never holds up the polling.
class HistoryRetention : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultDays = 31;
    static constexpr int MaxDays = 3650;
    // Readings removed in one step; the next step follows soon while there are more.
    static constexpr int StepRows = 20000;
    static constexpr int StepPauseMs = 100;
    static constexpr int IdleMs = 60 * 1000;

    // The days the options file asks for: the default when it names none or none that makes sense.
    static int days(const QString &optionsFile);
    static void setDays(const QString &optionsFile, int days);

    HistoryRetention(HistoryStore &store, const Clock &clock, QString optionsFile, QObject *parent = nullptr);

    // Prunes at once and then every minute.
    void start();
    // One step: the readings older than the kept days at the clock's time, at most StepRows of
    // them; the number removed (0 when everything is kept or the store is closed).
    int pruneStep();

private:
    void runStep();

    HistoryStore &m_store;
    const Clock &m_clock;
    QString m_optionsFile;
    QTimer m_timer;
};
