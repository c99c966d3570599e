#include "EventTransfer.h"

#include "Dialogs.h"
#include "EventTransferHost.h"
#include "MemoryVariant.h"
#include "Program.h"
#include "Site.h"

namespace {

EventTransferHost &hostOrNone(EventTransferHost *host)
{
    static EventTransferHost none;
    return host != nullptr ? *host : none;
}

} // namespace

EventTransfer::EventTransfer(Program &program, Site &site, EventTransferHost *host, QObject *parent)
    : MemoryTransfer(program, site, hostOrNone(host), parent), m_host(hostOrNone(host))
{
    takeSnapshot();
}

EventTransfer::~EventTransfer() = default;

void EventTransfer::takeSnapshot()
{
    m_snapshot.take(site().seeprom().Events);
}

bool EventTransfer::prepare(bool download, const QString &cancelled)
{
    if (running() || !unitReady() || !open(download, cancelled))
        return false;
    m_map = UnitMemoryMap::LoadSEEPromAddrEvents(site().GetHWID());
    return true;
}

bool EventTransfer::download()
{
    if (!prepare(true, QStringLiteral("Events download cancelled")))
        return false;
    for (const MemoryItem &item : m_map->transferItems())
        queueRead(item);
    start();
    return true;
}

bool EventTransfer::UploadEvents(Upload kind)
{
    if (running())
        return false;
    if (kind == Upload::FactoryDefaults && MemoryVariant::forHardwareId(site().GetHWID()).isLM6()) {
        // The copy area lies beyond an LM6's serial EEPROM.
        program().PrintMsg(siteLabel(), QStringLiteral("Factory defaults are uploaded to Korvo units only."));
        return false;
    }
    if (!prepare(false, QStringLiteral("Events upload cancelled")))
        return false;
    m_uploadKind = kind;
    // A row the records could not take would go up as it was before the user changed it.
    if (!m_host.saveEverything()) {
        program().PrintMsg(siteLabel(), QStringLiteral("Events upload cancelled"));
        withdraw();
        return false;
    }
    if (!ProgramEvents(kind)) {
        withdraw();
        return false;
    }
    start();
    return true;
}

bool EventTransfer::ProgramEvents(Upload kind)
{
    // Every item is built before any is queued: a schedule the unit cannot hold goes nowhere,
    // rather than half of it.
    const EventList &events = site().seeprom().Events;
    std::vector<std::pair<MemoryItem, QByteArray>> writes;
    for (const MemoryItem &item : m_map->transferItems()) {
        if (kind == Upload::ChangesOnly && !m_snapshot.itemChanged(events, item))
            continue;
        QString error;
        const auto bytes = EventRecords::itemBytes(events, item, &error);
        if (!bytes) {
            program().dialogs().message(QStringLiteral("Events upload cancelled.  ") + error, siteLabel(),
                                        Dialogs::Icon::Critical);
            program().PrintMsg(siteLabel(), QStringLiteral("Events upload cancelled"));
            return false;
        }
        writes.emplace_back(item, *bytes);
    }
    for (const auto &[item, bytes] : writes)
        queueWrite(item, bytes, kind == Upload::FactoryDefaults);
    return true;
}

QString EventTransfer::progressText() const
{
    return downloading() ? QStringLiteral("Events downloading...") : QStringLiteral("Events uploading...");
}

bool EventTransfer::storeRead(const MemoryItem &item, const QByteArray &bytes)
{
    // A read that failed leaves the events as they were: bytes of 255 in its place would
    // enable every event as "63 Months", and the next save would keep that.
    return EventRecords::ProcessDownloadedEvents(site().seeprom().Events, *m_map, bytes, item.address);
}

void EventTransfer::completed()
{
    m_host.fieldsEnabled(true, true);
    const QString what = downloading() ? QStringLiteral("download") : QStringLiteral("upload");
    if (missedList().empty()) {
        program().PrintMsg(siteLabel(), QStringLiteral("Events ") + what + QStringLiteral(" completed."));
    } else {
        const int all = doneItems() + missedItems();
        program().PrintMsg(siteLabel(),
                           downloading() ? QStringLiteral("Events download incomplete: %1 of %2 items were not read; "
                                                          "those events keep what they held before.")
                                               .arg(missedItems())
                                               .arg(all)
                                         : QStringLiteral("Events upload incomplete: %1 of %2 items were not written.")
                                               .arg(missedItems())
                                               .arg(all));
    }
    if (downloading())
        m_host.loadEventsData();
    m_host.saveEverything();
    // What the unit did not deliver or did not take is not known to be there: those items
    // keep their earlier snapshot, so the next "Upload Changes Only" still sends them.
    const EventSnapshot before = m_snapshot;
    EventList known = site().seeprom().Events;
    for (const MemoryItem &item : missedList()) {
        const EventRecords::EventRange range = EventRecords::eventsOf(item);
        for (int e = range.first; e < range.first + range.count; ++e) {
            const UnitEvent &was = before.events()[size_t(e)];
            UnitEvent &now = known[size_t(e)];
            switch (item.id) {
            case ItemId::EventDurations:
                now.Duration = was.Duration;
                break;
            case ItemId::EventPeriods:
                now.Period = was.Period;
                break;
            case ItemId::EventStartTimes:
                now.TimeDate = was.TimeDate;
                break;
            case ItemId::EventActions:
                now.Action = was.Action;
                break;
            case ItemId::EventEnableBits:
                now.Enabled = was.Enabled;
                break;
            default:
                break;
            }
        }
    }
    m_snapshot.take(known);
}

void EventTransfer::auditUpload(const QString &result)
{
    const QString kind = m_uploadKind == Upload::ChangesOnly ? QStringLiteral("changes only")
        : m_uploadKind == Upload::FactoryDefaults            ? QStringLiteral("factory defaults")
                                                             : QStringLiteral("entire grid");
    site().audit(QStringLiteral("Event upload"), QStringLiteral("%1; %2 items written").arg(kind).arg(doneItems()),
                 result);
}

void EventTransfer::interrupted(int notDone)
{
    program().PrintMsg(siteLabel(),
                       QStringLiteral("Events %1 interrupted: the connection was lost with %2 of %3 items "
                                      "not done.")
                           .arg(downloading() ? QStringLiteral("download") : QStringLiteral("upload"))
                           .arg(notDone)
                           .arg(total()));
}
