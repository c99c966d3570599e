/*
 * Runs a transfer to its end synchronously: it starts the transfer, then polls the wait loop until
 * the finished signal arrives.
 */
#include "WaitedConfigTransfer.h"

#include "modWait.h"

WaitedConfigTransfer::Result WaitedConfigTransfer::run(const std::function<bool()> &start)
{
    Result result;
    bool ended = false;
    const QMetaObject::Connection done
        = QObject::connect(&m_transfer, &ConfigTransfer::finished, [&](ConfigTransfer::Outcome outcome) {
              result.outcome = outcome;
              ended = true;
          });
    result.started = start();
    // When start() fails, the loop is skipped and the outcome stays ConnectionLost, but the counts
    // are still read.
    while (result.started && !ended)
        modWait::Wait(10);
    QObject::disconnect(done);
    result.done = m_transfer.doneItems();
    result.missed = m_transfer.missedItems();
    return result;
}
