#pragma once

#include "ImageSnapshot.h"
#include "MemoryTransfer.h"
#include "TransferMode.h"
#include "TransferScope.h"

class ConfigTransferHost;

// Moves a site's configuration between its images and the unit: a download reads every item of
// the memory map into the images, an upload writes the items its mode selects. The images keep
// whatever the unit did not deliver.
class ConfigTransfer : public MemoryTransfer
{
    Q_OBJECT
public:
    // host: the window's side of the transfer; nullptr for none (korvoctl, tests).
    ConfigTransfer(Program &program, Site &site, ConfigTransferHost *host = nullptr, QObject *parent = nullptr);
    ~ConfigTransfer() override;

    // Both return false, having said why, when the transfer does not start.
    bool ProcessDownload(TransferMode mode);
    bool ProcessUpload(UploadChoice choice);

    // The mode of the transfer running or last run (Idle once one completed).
    TransferMode mode() const { return m_mode; }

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

protected:
    QString progressText() const override;
    bool storeRead(const MemoryItem &item, const QByteArray &bytes) override;
    // Keeps an upload's mode, the items written and its outcome in the audit trail.
    void auditUpload(const QString &result) override;
    void completed() override;
    void interrupted(int notDone) override;

private:
    bool prepare(bool download, TransferMode mode, const QString &cancelled);
    // The upload builders: queue the writes of the current mode, into the factory copies when
    // `factoryDefaults` is set.
    void ProgramEEPROM(bool factoryDefaults);
    void ProgramSEEPROM(bool factoryDefaults);
    void queueReads(const UnitMemoryMap &map);
    void queueItemWrite(const MemoryItem &item, bool factoryDefaults);
    bool skippedByMode(const MemoryItem &item) const;

    ConfigTransferHost &m_host;
    ImageSnapshot m_snapshot;

    TransferMode m_mode = TransferMode::Idle;
    TransferScope m_scope;
    bool m_closeAfter = false;
    // Of an upload, for the audit trail: its mode's word.
    QString m_uploadName;
};
