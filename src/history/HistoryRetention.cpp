/*
 * Prunes the readings history in bounded steps driven by one single-shot timer. start() runs a
 * step at once, and each step arms the next: StepPauseMs later when it removed a full StepRows,
 * IdleMs later otherwise. The kept days are read from the options file again at every step, so a
 * changed setting takes hold without a restart.
 */
#include "HistoryRetention.h"

#include "Clock.h"
#include "HistoryStore.h"
#include "OptionDays.h"

int HistoryRetention::days(const QString &optionsFile)
{
    return OptionDays::read(optionsFile, QStringLiteral("HistoryDays"), DefaultDays, MaxDays);
}

void HistoryRetention::setDays(const QString &optionsFile, int days)
{
    OptionDays::write(optionsFile, QStringLiteral("HistoryDays"), days, MaxDays);
}

HistoryRetention::HistoryRetention(HistoryStore &store, const Clock &clock, QString optionsFile, QObject *parent)
    : QObject(parent), m_store(store), m_clock(clock), m_optionsFile(std::move(optionsFile))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HistoryRetention::runStep);
}

void HistoryRetention::start()
{
    runStep();
}

int HistoryRetention::pruneStep()
{
    const int kept = days(m_optionsFile);
    if (kept == 0 || !m_store.isOpen())
        return 0;
    // A prune that fails or finds the database busy gives -1, counted here as 0, so the next try
    // waits the idle pause.
    return std::max(0, m_store.prune(m_clock.now().addDays(-kept), StepRows));
}

void HistoryRetention::runStep()
{
    const bool more = pruneStep() == StepRows;
    // Once the store has failed, no further step is armed and pruning stops for good.
    if (m_store.isOpen())
        m_timer.start(more ? StepPauseMs : IdleMs);
}
