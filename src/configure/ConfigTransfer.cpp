/*
 * Moves a site's settings between its images and the unit as a queue of memory commands.
 * ProcessDownload and ProcessUpload first pass through prepare, which checks the firmware and
 * connection, connects, takes the hold and clears the queue and counters. They then queue reads or
 * filtered writes and call start. programTick then sends one record per pass of the event loop,
 * and execute performs it, counting it as done or missed. complete, connectionLost or abandon end
 * every run: each stops the timer, clears m_running, releases the hold and emits finished. m_queue
 * and m_items are parallel, pushed and popped together, so each record keeps its item.
 */
#include "ConfigTransfer.h"

#include "AccessLevels.h"
#include "ConfigTransferHost.h"
#include "Dialogs.h"
#include "DownloadedData.h"
#include "ItemEncoder.h"
#include "MemoryVariant.h"
#include "Program.h"
#include "RangeRepair.h"
#include "Site.h"

#include <QPointer>

namespace {

// A default host for transfers created without one, so m_host is never null. All of them share
// this one instance.
ConfigTransferHost &noHost()
{
    static ConfigTransferHost host;
    return host;
}

// Only these two command types are reads; every other record is reported as uploading.
bool isRead(qint32 type)
{
    return type == QueuedCommand::EEPROMRead || type == QueuedCommand::SEEPROMRead;
}

} // namespace

ConfigTransfer::ConfigTransfer(Program &program, Site &site, ConfigTransferHost *host, QObject *parent)
    : QObject(parent), m_program(program), m_site(site), m_host(host != nullptr ? host : &noHost())
{
    // The timer is the fallback driver. It retries records held back while the site is busy, and
    // runSoon does the rest.
    m_tmrProgram.setInterval(TickMs);
    connect(&m_tmrProgram, &QTimer::timeout, this, &ConfigTransfer::programTick);
}

ConfigTransfer::~ConfigTransfer() = default;

QString ConfigTransfer::siteLabel() const
{
    return m_site.siteLabel();
}

// Returns false after saying why. The firmware check comes first, and a web-server connection is
// refused before anything is touched. The queue and counters are reset only once the connection
// succeeds.
bool ConfigTransfer::prepare(const QString &cancelled)
{
    if (!m_site.IsFWVerValid()) {
        m_program.dialogs().message(QStringLiteral("Undetermined unit hardware/firmware version.  Please connect first."),
                                    siteLabel(), Dialogs::Icon::Exclamation);
        return false;
    }
    if (m_site.connectionType() == Site::ConnWebServer) {
        // The web server carries no memory reads or writes: every item would fail.
        m_site.log(QStringLiteral("Webserver communication doesn't support such action or part of it.  Please connect "
                                  "via serial link for full control."));
        return false;
    }
    m_host->reselectTab();
    m_host->fieldsEnabled(false, true);
    // Connecting waits with the event loop running: a second start meanwhile is refused.
    m_running = true;
    // Asked for without the hold, which is taken here so that it is released at the end
    // whatever the transfer meets.
    if (!m_site.ConnectAndPrepareKorvo(false)) {
        m_running = false;
        m_program.PrintMsg(siteLabel(), cancelled);
        m_host->fieldsEnabled(true, true);
        return false;
    }
    // The hold lives until complete, connectionLost or abandon resets it.
    m_hold.emplace(m_program);
    m_queue.clear();
    m_items.clear();
    m_total = 0;
    m_done = 0;
    m_missed.clear();
    return true;
}

// Only the two full modes can download. EEPROM reads are queued before serial-EEPROM reads, so
// they go out in that order.
bool ConfigTransfer::ProcessDownload(TransferMode mode)
{
    if (m_running || (mode != TransferMode::Everything && mode != TransferMode::Everything32))
        return false;
    if (!prepare(QStringLiteral("Settings download cancelled")))
        return false;
    m_mode = mode;
    m_download = true;
    m_scope = TransferScope{m_site.GetHWID(), m_site.CurExpanNum(), mode == TransferMode::Everything32};
    queueReads(m_scope.eepromMap());
    queueReads(m_scope.seepromMap());
    start();
    return true;
}

bool ConfigTransfer::ProcessUpload(UploadChoice choice)
{
    if (m_running || choice.mode == TransferMode::Idle)
        return false;
    // Refused before anything else so an LM6 is never connected for an upload it cannot take.
    if (choice.factoryDefaults && MemoryVariant::forHardwareId(m_site.GetHWID()).isLM6()) {
        // The copy areas lie beyond an LM6's serial EEPROM.
        m_program.PrintMsg(siteLabel(), QStringLiteral("Factory defaults are uploaded to Korvo units only."));
        return false;
    }
    // Pending edits are stored into the images before the writes are encoded from them. An invalid
    // version is refused by prepare right after anyway.
    if (m_site.IsFWVerValid())
        m_host->storeIntoImages();
    if (!prepare(QStringLiteral("Upload of settings cancelled")))
        return false;
    m_mode = choice.mode;
    m_download = false;
    m_scope = TransferScope{m_site.GetHWID(), m_site.CurExpanNum(), choice.mode == TransferMode::Everything32};
    m_factoryDefaults = choice.factoryDefaults;
    m_uploadName = uploadChoiceName(choice);
    m_written.clear();
    ProgramEEPROM();
    ProgramSEEPROM();
    // Factory-defaults mode only steers how the queue is built; it is cleared once the writes are
    // queued.
    m_factoryDefaults = false;
    start();
    return true;
}

void ConfigTransfer::start()
{
    // The first progress report carries the full count before any record is sent.
    emit progressChanged(m_total, remaining());
    m_tmrProgram.start();
    runSoon();
}

void ConfigTransfer::runSoon()
{
    // The next record goes out as soon as the event loop is free, not at the next tick; the
    // tick stays for the records held back while the site is busy.
    QTimer::singleShot(0, this, &ConfigTransfer::programTick);
}

bool ConfigTransfer::queueRecord(const QueuedCommand &record, const MemoryItem &item, const QString &fullText)
{
    // On a full queue the item is not pushed either, which keeps m_items aligned with m_queue. The
    // message ends with the current count.
    if (!m_queue.push(record)) {
        m_program.PrintMsg(siteLabel(), fullText + QString::number(m_queue.count()));
        return false;
    }
    m_items.push_back(item);
    // m_total follows the queue's size after each push, so it ends as the number of records
    // queued.
    m_total = m_queue.count();
    return true;
}

void ConfigTransfer::queueReads(const UnitMemoryMap &map)
{
    const qint32 type = map.memory() == UnitMemory::EEProm ? QueuedCommand::EEPROMRead : QueuedCommand::SEEPROMRead;
    for (const MemoryItem &item : map.transferItems())
        queueRecord(QueuedCommand::memory(type, item.address, item.length), item,
                    QStringLiteral("Program queue is full "));
}

// True means the item is left out of the upload. UploadChanges keeps only the items that differ
// from the snapshot, UploadConfig drops labels and UploadLabels keeps only labels. Idle falls
// through and skips everything.
bool ConfigTransfer::skippedByMode(const MemoryItem &item) const
{
    // The operation-mode byte goes with every upload and is never compared.
    if (item.id == ItemId::OperationMode)
        return false;
    const bool label = isLabelItem(item.id);
    switch (m_mode) {
    case TransferMode::UploadChanges:
        return !m_snapshot.itemChanged(m_program, m_scope, item, m_site.eeprom(), m_site.seeprom());
    case TransferMode::UploadConfig:
        return label;
    case TransferMode::UploadLabels:
        return !label;
    case TransferMode::Everything:
    case TransferMode::Everything32:
        return false;
    case TransferMode::Idle:
        break;
    }
    return true;
}

// A Korvo with board revision 0 skips both the silence and the temperature items. An LM6 skips
// only the silence items, whatever its revision, and a later Korvo board skips none.
bool ConfigTransfer::skippedByHardware(const TransferScope &scope, int boardRevision, ItemId id)
{
    const bool lm6 = scope.variant().isLM6();
    const bool firstBoard = !lm6 && boardRevision == 0;
    switch (id) {
    case ItemId::SilMapData:
    case ItemId::SilThrLevel:
        return lm6 || firstBoard;
    case ItemId::TemperatureMapData:
    case ItemId::TemperatureScalar:
        return firstBoard;
    default:
        return false;
    }
}

void ConfigTransfer::queueWrite(const MemoryItem &item, bool factoryDefaults)
{
    const QByteArray data = ItemEncoder(m_program, m_scope).encode(item, m_site.eeprom(), m_site.seeprom());
    // The encoders give every item exactly its size; anything else must not reach the unit.
    if (data.size() != item.length || data.isEmpty())
        return;
    // Only the write target moves to the factory copy. The queued item stays the original, so the
    // audit names the item itself.
    const MemoryItem target = factoryDefaults ? UnitMemoryMap::factoryCopy(item) : item;
    const qint32 type = target.memory == UnitMemory::EEProm ? QueuedCommand::EEPROMWrite : QueuedCommand::SEEPROMWrite;
    queueRecord(QueuedCommand::memory(type, target.address, target.length, data), item,
                QStringLiteral("Program queue is full: "));
}

void ConfigTransfer::ProgramEEPROM()
{
    if (m_mode == TransferMode::Idle)
        return;
    const UnitMemoryMap map = m_scope.eepromMap();
    // Items an upload never writes (the version, the chassis count, the access codes, and the
    // fields an LM6 keeps in its EEPROM for the serial-EEPROM image) are marked in the map.
    for (const MemoryItem &item : map.items()) {
        // Items at the map's absent address have no place in this unit's memory.
        if (!item.upload || skippedByMode(item) || skippedByHardware(m_scope, m_site.GetPCBRev(), item.id) || item.address == map.absentAddress())
            continue;
        queueWrite(item, m_factoryDefaults);
    }
}

void ConfigTransfer::ProgramSEEPROM()
{
    if (m_mode == TransferMode::Idle)
        return;
    const UnitMemoryMap map = m_scope.seepromMap();
    for (const MemoryItem &item : map.items()) {
        // The serial-EEPROM items get no hardware check, but zero-length items are skipped.
        if (!item.upload || skippedByMode(item) || item.address == map.absentAddress() || item.length == 0)
            continue;
        queueWrite(item, m_factoryDefaults);
    }
}

int ConfigTransfer::ClearProgQueue()
{
    m_queue.clear();
    m_items.clear();
    return m_queue.count();
}

void ConfigTransfer::programTick()
{
    // m_inRecord blocks re-entry from ticks delivered during a record's own waits.
    if (!m_running || m_inRecord)
        return;
    // The checks run in order: a stopped site first, then a lost connection. A busy site just
    // waits for the next tick, and an empty queue finishes the run.
    if (m_site.stopped()) {
        abandon();
        return;
    }
    if (!m_site.IsConnected()) {
        connectionLost();
        return;
    }
    if (m_site.IsBusy())
        return;
    if (m_queue.isEmpty()) {
        complete();
        return;
    }
    // Whoever hears of the progress may run a wait of their own (a Disconnect does): the ticks
    // it lets through must not start the next record meanwhile.
    QPointer<ConfigTransfer> self(this);
    m_inRecord = true;
    const QueuedCommand record = m_queue.pop();
    // The item at the front belongs to the record just popped.
    const MemoryItem item = m_items.front();
    m_items.pop_front();
    m_program.PrintMsg(siteLabel(), (isRead(record.cmdType) ? QStringLiteral("Downloading") : QStringLiteral("Uploading"))
                                        + QStringLiteral(" settings..."));
    emit progressChanged(m_total, remaining());
    // The transfer may have been deleted during the progress signal or the record. The QPointer
    // checks stop further access to members.
    if (self.isNull())
        return;
    // The site can stop while the progress signal is handled; the popped record is then dropped
    // unsent.
    if (!m_site.stopped())
        execute(record, item);
    if (self.isNull())
        return;
    m_inRecord = false;
    // After the record the same checks as at the start decide whether to end the run or send the
    // next record at once.
    if (m_site.stopped())
        abandon();
    else if (!m_site.IsConnected())
        connectionLost();
    else if (m_queue.isEmpty())
        complete();
    else
        runSoon();
}

// The host and the unit are left alone here, unlike in connectionLost. Listeners see the same
// ConnectionLost outcome.
void ConfigTransfer::abandon()
{
    // The site is being removed: nothing more of it is touched, but the other sites' timers
    // must not stay held.
    m_tmrProgram.stop();
    m_running = false;
    ClearProgQueue();
    m_hold.reset();
    emit finished(Outcome::ConnectionLost);
}

void ConfigTransfer::execute(const QueuedCommand &record, const MemoryItem &item)
{
    const int level = m_site.accessLevel();
    const auto length = quint8(record.lengthValue());
    switch (record.cmdType) {
    case QueuedCommand::EEPROMRead:
    case QueuedCommand::SEEPROMRead: {
        const QByteArray answer = record.cmdType == QueuedCommand::EEPROMRead
                                      ? m_site.EEPROMRead(level, length, record.address)
                                      : m_site.SEEPROMRead(level, length, record.address);
        // A read that failed or was given up leaves the item as the images had it: zeros stored
        // in its place would be written into the unit by the next full upload.
        if (answer.size() < record.lengthValue()) {
            m_missed.push_back(item);
            return;
        }
        const DownloadOutcome stored = ProcessDownloadedData(m_program, m_site.SiteIndex(), m_scope, item.memory,
                                                             answer.left(record.lengthValue()), item.address);
        // Data that maps to no item still counts as done. Only a store that fails counts as
        // missed.
        if (stored == DownloadOutcome::Stored || stored == DownloadOutcome::NotAnItem) {
            ++m_done;
            emit itemStored(record.cmdType, item.address);
        } else {
            m_missed.push_back(item);
        }
        return;
    }
    case QueuedCommand::EEPROMWrite:
    case QueuedCommand::SEEPROMWrite: {
        const bool written = record.cmdType == QueuedCommand::EEPROMWrite
                                 ? m_site.EEPROMWrite(level, length, record.address, record.data)
                                 : m_site.SEEPROMWrite(level, length, record.address, record.data);
        if (written) {
            ++m_done;
            m_written.push_back(item);
        } else {
            m_missed.push_back(item);
        }
        return;
    }
    default:
        return;
    }
}

void ConfigTransfer::complete()
{
    m_tmrProgram.stop();
    m_running = false;
    // The range repair runs only after a download, over the channels up to the scope's last one.
    if (m_download)
        RangeRepair::run(m_program, m_site.SiteIndex(), m_scope.lastChannelIndex());
    m_host->reloadFromImages();

    const QString what = m_download ? QStringLiteral("Download") : QStringLiteral("Upload");
    if (m_missed.empty()) {
        m_program.PrintMsg(siteLabel(), what + QStringLiteral(" of settings completed."));
    } else {
        // The total counts only records that were executed: 40 done and 2 missed gives "2 of 42
        // items were not read".
        const int all = m_done + missedItems();
        m_program.PrintMsg(siteLabel(),
                           m_download ? QStringLiteral("Download of settings incomplete: %1 of %2 items were not read; "
                                                       "they keep the values shown before the download.")
                                            .arg(missedItems())
                                            .arg(all)
                                      : QStringLiteral("Upload of settings incomplete: %1 of %2 items were not written.")
                                            .arg(missedItems())
                                            .arg(all));
    }

    if (!m_download)
        auditUpload(m_missed.empty() ? QStringLiteral("completed")
                                     : QStringLiteral("incomplete: %1 of %2 items not written")
                                           .arg(missedItems())
                                           .arg(m_done + missedItems()));
    m_hold.reset();
    m_host->fieldsEnabled(true, true);
    m_host->saveEverything();
    emit m_site.displayRebuildRequested(255);
    // What the unit did not deliver or did not take is not known to be there.
    m_snapshot.take(m_program, m_scope, m_site.eeprom(), m_site.seeprom(), m_missed);
    if (m_closeAfter) {
        m_closeAfter = false;
        m_host->closeAfterTransfer();
    }
    // finished is emitted last, after the hold is released, the fields are re-enabled and any
    // pending close has run.
    m_mode = TransferMode::Idle;
    emit finished(m_missed.empty() ? Outcome::Completed : Outcome::Incomplete);
}

void ConfigTransfer::connectionLost()
{
    m_tmrProgram.stop();
    m_running = false;
    m_host->fieldsEnabled(true, true);
    // The count left is taken before the queue is cleared. With 50 queued, 10 left and 3 missed,
    // the message says "13 of 50".
    const int left = remaining();
    ClearProgQueue();
    // The host may do the disconnect itself; if it declines, the site is disconnected directly.
    if (!m_host->disconnectSite())
        m_site.Disconnect();
    m_hold.reset();
    if (!m_download)
        auditUpload(
            QStringLiteral("connection lost: %1 of %2 items not written").arg(left + missedItems()).arg(m_total));
    m_program.PrintMsg(siteLabel(),
                       m_download ? QStringLiteral("Download of settings interrupted: the connection was lost with %1 of "
                                                   "%2 items not read; the settings keep what arrived.")
                                        .arg(left + missedItems())
                                        .arg(m_total)
                                  : QStringLiteral("Upload of settings interrupted: the connection was lost with %1 of "
                                                   "%2 items not written.")
                                        .arg(left + missedItems())
                                        .arg(m_total));
    emit finished(Outcome::ConnectionLost);
}

// Consecutive items with the same name are merged: Label, Label, Label, Phone gives "Label (3
// blocks), Phone". The item count is still every item written.
void ConfigTransfer::auditUpload(const QString &result)
{
    // Blocks of one item (a label area, the phone numbers) are named once with their count.
    QStringList names;
    QList<int> blocks;
    for (const MemoryItem &item : m_written) {
        const QString name = itemName(item.id);
        if (!names.isEmpty() && names.back() == name) {
            ++blocks.back();
        } else {
            names << name;
            blocks << 1;
        }
    }
    QStringList written;
    for (qsizetype i = 0; i < names.size(); ++i)
        written << (blocks.at(i) > 1 ? QStringLiteral("%1 (%2 blocks)").arg(names.at(i)).arg(blocks.at(i))
                                     : names.at(i));
    m_site.audit(QStringLiteral("Configuration upload"),
                 QStringLiteral("mode %1; %2 items written: %3")
                     .arg(m_uploadName)
                     .arg(m_written.size())
                     .arg(written.join(QStringLiteral(", "))),
                 result);
}

void ConfigTransfer::UpdateInfoForCompare()
{
    // Takes the whole images as the unit's state. Missed items are not excluded here, unlike after
    // a transfer.
    m_snapshot.take(m_site.eeprom(), m_site.seeprom());
}

bool ConfigTransfer::DataNeedsUpload() const
{
    // A web-server connection never reports pending changes, since prepare refuses an upload over
    // it.
    if (m_site.connectionType() == Site::ConnWebServer)
        return false;
    return m_snapshot.differs(m_site.eeprom(), m_site.seeprom());
}
