#include "ConfigTransfer.h"

#include "ConfigTransferHost.h"
#include "DownloadedData.h"
#include "ItemEncoder.h"
#include "MemoryVariant.h"
#include "Program.h"
#include "RangeRepair.h"
#include "Site.h"

namespace {

ConfigTransferHost &hostOrNone(ConfigTransferHost *host)
{
    static ConfigTransferHost none;
    return host != nullptr ? *host : none;
}

} // namespace

ConfigTransfer::ConfigTransfer(Program &program, Site &site, ConfigTransferHost *host, QObject *parent)
    : MemoryTransfer(program, site, hostOrNone(host), parent), m_host(hostOrNone(host))
{}

ConfigTransfer::~ConfigTransfer() = default;

bool ConfigTransfer::prepare(bool download, TransferMode mode, const QString &cancelled)
{
    if (!unitReady())
        return false;
    m_host.reselectTab();
    if (!open(download, cancelled))
        return false;
    m_mode = mode;
    m_scope = TransferScope{site().GetHWID(), site().CurExpanNum(), mode == TransferMode::Everything32};
    return true;
}

bool ConfigTransfer::ProcessDownload(TransferMode mode)
{
    if (running() || (mode != TransferMode::Everything && mode != TransferMode::Everything32))
        return false;
    if (!prepare(true, mode, QStringLiteral("Settings download cancelled")))
        return false;
    queueReads(m_scope.eepromMap());
    queueReads(m_scope.seepromMap());
    start();
    return true;
}

bool ConfigTransfer::ProcessUpload(UploadChoice choice)
{
    if (running() || choice.mode == TransferMode::Idle)
        return false;
    if (choice.factoryDefaults && MemoryVariant::forHardwareId(site().GetHWID()).isLM6()) {
        // The copy areas lie beyond an LM6's serial EEPROM.
        program().PrintMsg(siteLabel(), QStringLiteral("Factory defaults are uploaded to Korvo units only."));
        return false;
    }
    if (site().IsFWVerValid())
        m_host.storeIntoImages();
    if (!prepare(false, choice.mode, QStringLiteral("Upload of settings cancelled")))
        return false;
    m_uploadName = uploadChoiceName(choice);
    ProgramEEPROM(choice.factoryDefaults);
    ProgramSEEPROM(choice.factoryDefaults);
    start();
    return true;
}

QString ConfigTransfer::progressText() const
{
    return downloading() ? QStringLiteral("Downloading settings...") : QStringLiteral("Uploading settings...");
}

void ConfigTransfer::queueReads(const UnitMemoryMap &map)
{
    for (const MemoryItem &item : map.transferItems())
        queueRead(item);
}

bool ConfigTransfer::skippedByMode(const MemoryItem &item) const
{
    // The operation-mode byte goes with every upload and is never compared.
    if (item.id == ItemId::OperationMode)
        return false;
    const bool label = isLabelItem(item.id);
    switch (m_mode) {
    case TransferMode::UploadChanges:
        return !m_snapshot.itemChanged(program(), m_scope, item, site().eeprom(), site().seeprom());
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

void ConfigTransfer::queueItemWrite(const MemoryItem &item, bool factoryDefaults)
{
    const QByteArray data = ItemEncoder(program(), m_scope).encode(item, site().eeprom(), site().seeprom());
    // The encoders give every item exactly its size; anything else must not reach the unit.
    if (data.size() != item.length || data.isEmpty())
        return;
    queueWrite(item, data, factoryDefaults);
}

void ConfigTransfer::ProgramEEPROM(bool factoryDefaults)
{
    const UnitMemoryMap map = m_scope.eepromMap();
    // Items an upload never writes (the version, the chassis count, the access codes, and the
    // fields an LM6 keeps in its EEPROM for the serial-EEPROM image) are marked in the map.
    for (const MemoryItem &item : map.items()) {
        if (!item.upload || skippedByMode(item) || skippedByHardware(m_scope, site().GetPCBRev(), item.id)
            || item.address == map.absentAddress())
            continue;
        queueItemWrite(item, factoryDefaults);
    }
}

void ConfigTransfer::ProgramSEEPROM(bool factoryDefaults)
{
    const UnitMemoryMap map = m_scope.seepromMap();
    for (const MemoryItem &item : map.items()) {
        if (!item.upload || skippedByMode(item) || item.address == map.absentAddress() || item.length == 0)
            continue;
        queueItemWrite(item, factoryDefaults);
    }
}

bool ConfigTransfer::storeRead(const MemoryItem &item, const QByteArray &bytes)
{
    const DownloadOutcome stored = ProcessDownloadedData(program(), site().SiteIndex(), m_scope, item.memory, bytes,
                                                         item.address);
    return stored == DownloadOutcome::Stored || stored == DownloadOutcome::NotAnItem;
}

void ConfigTransfer::completed()
{
    if (downloading())
        RangeRepair::run(program(), site().SiteIndex(), m_scope.lastChannelIndex());
    m_host.reloadFromImages();

    const QString what = downloading() ? QStringLiteral("Download") : QStringLiteral("Upload");
    if (missedList().empty()) {
        program().PrintMsg(siteLabel(), what + QStringLiteral(" of settings completed."));
    } else {
        const int all = doneItems() + missedItems();
        program().PrintMsg(siteLabel(),
                           downloading()
                               ? QStringLiteral("Download of settings incomplete: %1 of %2 items were not "
                                                "read; they keep the values shown before the download.")
                                     .arg(missedItems())
                                     .arg(all)
                               : QStringLiteral("Upload of settings incomplete: %1 of %2 items were not written.")
                                     .arg(missedItems())
                                     .arg(all));
    }

    m_host.fieldsEnabled(true, true);
    m_host.saveEverything();
    emit site().displayRebuildRequested(255);
    // What the unit did not deliver or did not take is not known to be there.
    m_snapshot.take(program(), m_scope, site().eeprom(), site().seeprom(), missedList());
    if (m_closeAfter) {
        m_closeAfter = false;
        m_host.closeAfterTransfer();
    }
    m_mode = TransferMode::Idle;
}

void ConfigTransfer::interrupted(int notDone)
{
    program().PrintMsg(siteLabel(),
                       downloading()
                           ? QStringLiteral("Download of settings interrupted: the connection was lost with %1 "
                                            "of %2 items not read; the settings keep what arrived.")
                                 .arg(notDone)
                                 .arg(total())
                           : QStringLiteral("Upload of settings interrupted: the connection was lost with %1 "
                                            "of %2 items not written.")
                                 .arg(notDone)
                                 .arg(total()));
}

void ConfigTransfer::auditUpload(const QString &result)
{
    // Blocks of one item (a label area, the phone numbers) are named once with their count.
    QStringList names;
    QList<int> blocks;
    for (const MemoryItem &item : doneList()) {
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
    site().audit(QStringLiteral("Configuration upload"),
                 QStringLiteral("mode %1; %2 items written: %3")
                     .arg(m_uploadName)
                     .arg(doneList().size())
                     .arg(written.join(QStringLiteral(", "))),
                 result);
}

void ConfigTransfer::UpdateInfoForCompare()
{
    m_snapshot.take(site().eeprom(), site().seeprom());
}

bool ConfigTransfer::DataNeedsUpload() const
{
    if (site().connectionType() == Site::ConnWebServer)
        return false;
    return m_snapshot.differs(site().eeprom(), site().seeprom());
}
