#pragma once

#include "CommandQueue.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

class Program;
class Site;

// Runs the site's queued requests one at a time on the command timer, and does what each kind
// of record asks with the answer: relay presses, memory reads and writes, logs, the clock,
// calibrations and the unit's maintenance commands.
class CommandExecutor
{
public:
    CommandExecutor(Site &site, Program &program);
    CommandExecutor(const CommandExecutor &) = delete;
    CommandExecutor &operator=(const CommandExecutor &) = delete;

    // Refused with a message while the site is not connected, and for what the web server
    // cannot carry.
    bool addCommand(const QueuedCommand &record);
    const CommandQueue &queue() const { return m_queue; }
    void clear() { m_queue.clear(); }
    bool timerActive() const { return m_tmrCommands.isActive(); }
    void stopTimer() { m_tmrCommands.stop(); }
    void commandTick();

    // The unit's Stop record and the shutdown end the running of records until the next connect.
    bool stopped() const { return m_stopCommands; }
    void setStopped(bool stop) { m_stopCommands = stop; }

    void configureMeter(const QByteArray &data, const QString &valueText);
    void ProcessMemChange(bool serialEeprom, quint8 high, quint8 low);

private:
    // False when the record goes on after this returns (a poll waiting for its answer): it
    // then finishes by itself.
    bool handleRecord(const QueuedCommand &record);
    void finishRecord(const QueuedCommand &record);
    void storeDownloadedItem(const QueuedCommand &record, const QByteArray &bytes);
    void handleRelayRecord(const QueuedCommand &record);
    void handleSpecialChannel(const QueuedCommand &record);
    void handleHardwareErrorLog(const QueuedCommand &record);
    void handleLogDownload(quint8 command, const QString &context, const QString &file, const QString &downloaded,
                           const QString &empty);
    void afterRecord(const QueuedCommand &record);
    void runSoon();

    Site &m_site;
    Program &m_program;
    CommandQueue m_queue;
    QTimer m_tmrCommands;
    bool m_stopCommands = false;
    int m_errorLogSaves = 0;
};
