#pragma once

#include "CommandQueue.h"
#include "EventSnapshot.h"
#include "GlobalHold.h"
#include "UnitMemoryMap.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <optional>
#include <vector>

class EventTransferHost;
class Program;
class Site;

// Moves a site's event schedule between its records and the unit's event area, one item per
// exchange, through a program queue of its own while every site's command timer is held. A
// read the unit does not answer leaves those events as they were.
class EventTransfer : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMs = 10;

    enum class Upload { EntireGrid, ChangesOnly, FactoryDefaults };
    enum class Outcome { Completed, Incomplete, ConnectionLost };
    Q_ENUM(Outcome)

    EventTransfer(Program &program, Site &site, EventTransferHost *host = nullptr, QObject *parent = nullptr);
    ~EventTransfer() override;

    // Both return false, having said why, when the transfer does not start.
    bool download();
    bool UploadEvents(Upload kind);

    bool running() const { return m_running; }
    int total() const { return m_total; }
    int remaining() const { return m_queue.count(); }
    int doneItems() const { return m_done; }
    int missedItems() const { return int(m_missed.size()); }
    const CommandQueue &queue() const { return m_queue; }
    int ClearProgQueue();

    // The records as the unit is known to hold them.
    void takeSnapshot();
    const EventSnapshot &snapshot() const { return m_snapshot; }
    void programTick();

signals:
    void progressChanged(int total, int remaining);
    void finished(EventTransfer::Outcome outcome);

private:
    // Keeps an upload, the items written and its outcome in the audit trail.
    void auditUpload(const QString &result);
    bool prepare(const QString &cancelled);
    // Queues the writes of an upload; false, queueing nothing, when a record cannot be encoded.
    bool ProgramEvents(Upload kind);
    bool queueRecord(const QueuedCommand &record, const MemoryItem &item, const QString &fullText);
    void execute(const QueuedCommand &record, const MemoryItem &item);
    void start();
    void runSoon();
    void complete();
    void connectionLost();
    void abandon();
    void end();
    QString siteLabel() const;

    Program &m_program;
    Site &m_site;
    EventTransferHost *m_host;
    CommandQueue m_queue;
    std::deque<MemoryItem> m_items;
    QTimer m_tmrProgram;
    std::optional<GlobalHold> m_hold;
    EventSnapshot m_snapshot;
    std::optional<UnitMemoryMap> m_map;
    bool m_running = false;
    bool m_download = false;
    Upload m_uploadKind = Upload::EntireGrid;
    bool m_inRecord = false;
    int m_total = 0;
    int m_done = 0;
    std::vector<MemoryItem> m_missed;
};
