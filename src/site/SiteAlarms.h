#pragma once

#include "AlarmStack.h"

#include <QByteArray>
#include <QString>
#include <functional>

class Program;
class Site;
struct QueuedCommand;

// A site's alarms: the unit's new and saved stacks as last read, the operations on them (each
// only queues its records; the command queue runs them in order), the active-alarm bitmaps read
// after every group poll, and what a change of the unit's alarm counter sets off.
class SiteAlarms
{
public:
    // Who asked for the new stack: polling, after the alarm counter changed, or the alarm viewer.
    enum class Reader { Polling, Viewer };

    SiteAlarms(Site &site, Program &program);
    SiteAlarms(const SiteAlarms &) = delete;
    SiteAlarms &operator=(const SiteAlarms &) = delete;

    const AlarmStack &newStack() const { return m_new; }
    const AlarmStack &savedStack() const { return m_saved; }

    // The stack operations. An index addresses an entry as the stack's count minus the entry's
    // alarm number; one outside 0–255 cannot be sent and is refused (false).
    bool readNewStack(Reader reader);
    bool readSavedStack();
    bool moveNewToSaved(int index);
    bool removeNew(int index);
    bool removeSaved(int index);
    bool acknowledgeAll();
    bool removeAll();

    // Runs a queued stack record (types 20 to 26); false for any other record.
    bool handleRecord(const QueuedCommand &record);

    // Reads and shows the active alarms of a poll group: on a serial line without a nested wait,
    // then `done` runs from the event loop (on other links before this returns). A site stopped
    // meanwhile never calls `done`.
    void readActiveAlarms(int level, quint8 group, std::function<void()> done);

    // A poll found a new alarm counter.
    void counterChanged(quint8 group, quint8 counter);

    // The data log's marker for an alarm kind; empty when the site appends no markers.
    QString GetAlarmLogSymbol(int kind) const;

private:
    bool queueIndexed(qint32 type, int index, const QList<QueuedCommand> &rereads);
    void readNewStackRecord(Reader reader);
    void readSavedStackRecord();
    void stackCommand(const QueuedCommand &record);
    QByteArray webNewStackAnswer();
    QByteArray webActiveAlarmsAnswer() const;
    // Takes the answer of an active-alarm read (named as the read: the error log names it so).
    void readActiveAlarms(quint8 group, const QByteArray &answer);
    void showTriggers();

    Site &m_site;
    Program &m_program;
    AlarmStack m_new;
    AlarmStack m_saved;
};
