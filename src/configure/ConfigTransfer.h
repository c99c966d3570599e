#pragma once

#include "CommandQueue.h"
#include "GlobalHold.h"
#include "ImageSnapshot.h"
#include "MemoryItem.h"
#include "TransferMode.h"
#include "TransferScope.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <optional>
#include <vector>

class ConfigTransferHost;
class Program;
class Site;

// Moves a site's configuration between its images and the unit: a download reads every item of
// the memory map into the images, an upload writes the items its mode selects. The items wait
// in a queue of their own (the program queue) and go out one exchange at a time while every
// site's own command timer is held; the images keep whatever the unit did not deliver.
class ConfigTransfer : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMs = 10;

    enum class Outcome {
        Completed,
        Incomplete,     // some items were not read or not written; the rest were
        ConnectionLost, // the line went away: the queue was emptied, the site disconnected
    };
    Q_ENUM(Outcome)

    // host: the window's side of the transfer; nullptr for none (korvoctl, tests).
    ConfigTransfer(Program &program, Site &site, ConfigTransferHost *host = nullptr, QObject *parent = nullptr);
    ~ConfigTransfer() override;

    // Both return false, having said why, when the transfer does not start.
    bool ProcessDownload(TransferMode mode);
    bool ProcessUpload(UploadChoice choice);

    // The upload builders: queue the writes of the current mode (nothing while idle).
    void ProgramEEPROM();
    void ProgramSEEPROM();
    // Empties the program queue; returns what is left (0).
    int ClearProgQueue();
    // One step of tmrProgram: the next record, or the end of the transfer.
    void programTick();

    bool running() const { return m_running; }
    // The mode of the transfer running or last run (Idle once one completed).
    TransferMode mode() const { return m_mode; }
    // Progress: records queued in all, and still waiting.
    int total() const { return m_total; }
    int remaining() const { return m_queue.count(); }
    // Of the last transfer: items read or written, and those the unit did not deliver or accept.
    int doneItems() const { return m_done; }
    int missedItems() const { return int(m_missed.size()); }
    const CommandQueue &queue() const { return m_queue; }

    // The Save & Close that waits for this transfer.
    void setCloseAfter(bool on) { m_closeAfter = on; }
    bool closeAfter() const { return m_closeAfter; }

    // Change detection against the images as the unit last held them.
    void UpdateInfoForCompare();
    // Whether the images hold changes the unit has not been sent; never over the web server,
    // which cannot carry an upload.
    bool DataNeedsUpload() const;
    const ImageSnapshot &snapshot() const { return m_snapshot; }

    // Items the unit's hardware lacks although its map lists them: no silence sensor on an LM6 or
    // a first-revision Korvo board, no temperature sensor on the latter.
    static bool skippedByHardware(const TransferScope &scope, int boardRevision, ItemId id);

signals:
    void progressChanged(int total, int remaining);
    // An item read from the unit was stored in the images (kind 12 EEPROM, 14 serial EEPROM).
    void itemStored(int kind, int address);
    void finished(ConfigTransfer::Outcome outcome);

private:
    // Keeps an upload's mode, the items written and its outcome in the audit trail.
    void auditUpload(const QString &result);
    bool prepare(const QString &cancelled);
    void start();
    void queueReads(const UnitMemoryMap &map);
    void queueWrite(const MemoryItem &item, bool factoryDefaults);
    bool queueRecord(const QueuedCommand &record, const MemoryItem &item, const QString &fullText);
    bool skippedByMode(const MemoryItem &item) const;
    void execute(const QueuedCommand &record, const MemoryItem &item);
    void complete();
    void connectionLost();
    void abandon();
    void runSoon();
    QString siteLabel() const;

    Program &m_program;
    Site &m_site;
    ConfigTransferHost *m_host;
    CommandQueue m_queue;
    std::deque<MemoryItem> m_items; // the item of each queued record, in the same order
    QTimer m_tmrProgram;
    std::optional<GlobalHold> m_hold;
    ImageSnapshot m_snapshot;

    TransferMode m_mode = TransferMode::Idle;
    TransferScope m_scope;
    bool m_factoryDefaults = false;
    bool m_running = false;
    bool m_download = false;
    bool m_inRecord = false;
    bool m_closeAfter = false;
    int m_total = 0;
    int m_done = 0;
    std::vector<MemoryItem> m_missed;
    // Of an upload, for the audit trail: its mode's word and the items the unit took.
    QString m_uploadName;
    std::vector<MemoryItem> m_written;
};
