#pragma once

#include "EventSnapshot.h"
#include "MemoryTransfer.h"
#include "UnitMemoryMap.h"

#include <optional>

class EventTransferHost;

// Moves a site's event schedule between its records and the unit's event area, one item per
// exchange. A read the unit does not answer leaves those events as they were.
class EventTransfer : public MemoryTransfer
{
    Q_OBJECT
public:
    enum class Upload { EntireGrid, ChangesOnly, FactoryDefaults };

    EventTransfer(Program &program, Site &site, EventTransferHost *host = nullptr, QObject *parent = nullptr);
    ~EventTransfer() override;

    // Both return false, having said why, when the transfer does not start.
    bool download();
    bool UploadEvents(Upload kind);

    // The records as the unit is known to hold them.
    void takeSnapshot();
    const EventSnapshot &snapshot() const { return m_snapshot; }

protected:
    QString progressText() const override;
    bool storeRead(const MemoryItem &item, const QByteArray &bytes) override;
    // Keeps an upload, the items written and its outcome in the audit trail.
    void auditUpload(const QString &result) override;
    void completed() override;
    void interrupted(int notDone) override;

private:
    bool prepare(bool download, const QString &cancelled);
    // Queues the writes of an upload; false, queueing nothing, when a record cannot be encoded.
    bool ProgramEvents(Upload kind);

    EventTransferHost &m_host;
    EventSnapshot m_snapshot;
    std::optional<UnitMemoryMap> m_map;
    Upload m_uploadKind = Upload::EntireGrid;
};
