/*
 * Runs a site's event download or upload as a queue of SEEPROM read or write records, one per
 * memory item of the event map, sent one at a time by a repeating timer tick and a zero-delay
 * single shot. prepare checks the firmware version and link, disables the host's fields, connects,
 * and resets the queue and counters; download and UploadEvents fill the queue and call start.
 * m_queue and m_items are kept in step, so each popped record comes with its MemoryItem.
 * programTick executes one record per pass and ends through complete, connectionLost or abandon.
 */
#include "EventTransfer.h"

#include "Dialogs.h"
#include "EventTransferHost.h"
#include "MemoryVariant.h"
#include "Program.h"
#include "Site.h"

#include <QPointer>

namespace {

// A function-local static host whose hooks keep their defaults, used when the constructor is given
// null, so m_host is never null.
EventTransferHost &noHost()
{
    static EventTransferHost host;
    return host;
}

} // namespace

// The snapshot is taken here, so an "Upload Changes Only" before any transfer compares against the
// events the site held when this object was made.
EventTransfer::EventTransfer(Program &program, Site &site, EventTransferHost *host, QObject *parent)
    : QObject(parent), m_program(program), m_site(site), m_host(host != nullptr ? host : &noHost())
{
    m_tmrProgram.setInterval(TickMs);
    connect(&m_tmrProgram, &QTimer::timeout, this, &EventTransfer::programTick);
    takeSnapshot();
}

EventTransfer::~EventTransfer() = default;

QString EventTransfer::siteLabel() const
{
    return m_site.siteLabel();
}

void EventTransfer::takeSnapshot()
{
    m_snapshot.take(m_site.seeprom().Events);
}

// Refuses without touching the host when a transfer is running, the firmware version is unknown or
// the link is the web server. After a failed connect it re-enables the fields and prints the given
// cancel text. On success m_hold stays engaged until end or complete resets it, and the event map
// is loaded for the site's hardware id.
bool EventTransfer::prepare(const QString &cancelled)
{
    if (m_running)
        return false;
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
    m_host->fieldsEnabled(false, true);
    // Connecting waits with the event loop running: a second start meanwhile is refused.
    m_running = true;
    if (!m_site.ConnectAndPrepareKorvo(false)) {
        m_running = false;
        m_program.PrintMsg(siteLabel(), cancelled);
        m_host->fieldsEnabled(true, true);
        return false;
    }
    m_hold.emplace(m_program);
    m_map = UnitMemoryMap::LoadSEEPromAddrEvents(m_site.GetHWID());
    ClearProgQueue();
    m_total = 0;
    m_done = 0;
    m_missed.clear();
    return true;
}

// One read per transfer item. When the queue is full the message with its count is printed, but
// the transfer still starts with whatever was queued.
bool EventTransfer::download()
{
    if (!prepare(QStringLiteral("Events download cancelled")))
        return false;
    m_download = true;
    for (const MemoryItem &item : m_map->transferItems())
        queueRecord(QueuedCommand::memory(QueuedCommand::SEEPROMRead, item.address, item.length), item,
                    QStringLiteral("Program queue is full "));
    start();
    return true;
}

// Factory defaults are refused on an LM6 before any connection is made. saveEverything runs before
// ProgramEvents so that the records being encoded hold what the grids show; on either failure end
// releases the hold and empties the queue.
bool EventTransfer::UploadEvents(Upload kind)
{
    if (m_running)
        return false;
    if (kind == Upload::FactoryDefaults && MemoryVariant::forHardwareId(m_site.GetHWID()).isLM6()) {
        // The copy area lies beyond an LM6's serial EEPROM.
        m_program.PrintMsg(siteLabel(), QStringLiteral("Factory defaults are uploaded to Korvo units only."));
        return false;
    }
    if (!prepare(QStringLiteral("Events upload cancelled")))
        return false;
    m_download = false;
    m_uploadKind = kind;
    // A row the records could not take would go up as it was before the user changed it.
    if (!m_host->saveEverything()) {
        m_program.PrintMsg(siteLabel(), QStringLiteral("Events upload cancelled"));
        end();
        m_host->fieldsEnabled(true, true);
        return false;
    }
    if (!ProgramEvents(kind)) {
        end();
        m_host->fieldsEnabled(true, true);
        return false;
    }
    start();
    return true;
}

// ChangesOnly skips items whose events match the snapshot. For FactoryDefaults the bytes go to the
// factoryCopy address, while m_items keeps the original item, so a missed write still names the
// event fields it carries.
bool EventTransfer::ProgramEvents(Upload kind)
{
    // Every item is built before any is queued: a schedule the unit cannot hold goes nowhere,
    // rather than half of it.
    const EventList &events = m_site.seeprom().Events;
    std::vector<std::pair<MemoryItem, QByteArray>> writes;
    for (const MemoryItem &item : m_map->transferItems()) {
        if (kind == Upload::ChangesOnly && !m_snapshot.itemChanged(events, item))
            continue;
        QString error;
        const auto bytes = EventRecords::itemBytes(events, item, &error);
        if (!bytes) {
            m_program.dialogs().message(QStringLiteral("Events upload cancelled.  ") + error, siteLabel(),
                                        Dialogs::Icon::Critical);
            m_program.PrintMsg(siteLabel(), QStringLiteral("Events upload cancelled"));
            return false;
        }
        writes.emplace_back(item, *bytes);
    }
    for (const auto &[item, bytes] : writes) {
        const MemoryItem target = kind == Upload::FactoryDefaults ? UnitMemoryMap::factoryCopy(item) : item;
        queueRecord(QueuedCommand::memory(QueuedCommand::SEEPROMWrite, target.address, target.length, bytes), item,
                    QStringLiteral("Program queue is full: "));
    }
    return true;
}

// The item is pushed only when the record is accepted, which keeps m_items parallel to the queue;
// m_total follows the queued count.
bool EventTransfer::queueRecord(const QueuedCommand &record, const MemoryItem &item, const QString &fullText)
{
    if (!m_queue.push(record)) {
        m_program.PrintMsg(siteLabel(), fullText + QString::number(m_queue.count()));
        return false;
    }
    m_items.push_back(item);
    m_total = m_queue.count();
    return true;
}

int EventTransfer::ClearProgQueue()
{
    m_queue.clear();
    m_items.clear();
    return m_queue.count();
}

// Progress is emitted before the first record. The repeating tick is started and an immediate tick
// is also scheduled.
void EventTransfer::start()
{
    emit progressChanged(m_total, remaining());
    m_tmrProgram.start();
    runSoon();
}

void EventTransfer::runSoon()
{
    // The next record goes out as soon as the event loop is free; the tick stays for the
    // records held back while the site is busy.
    QTimer::singleShot(0, this, &EventTransfer::programTick);
}

// A tick that arrives while a record is under way returns at once. A busy site simply waits for
// the next tick.
void EventTransfer::programTick()
{
    if (!m_running || m_inRecord)
        return;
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
    // A slot connected to progressChanged may delete this object; the guard stops anything of it
    // being touched afterwards.
    QPointer<EventTransfer> self(this);
    m_inRecord = true;
    const QueuedCommand record = m_queue.pop();
    const MemoryItem item = m_items.front();
    m_items.pop_front();
    m_program.PrintMsg(siteLabel(), m_download ? QStringLiteral("Events downloading...")
                                               : QStringLiteral("Events uploading..."));
    emit progressChanged(m_total, remaining());
    if (self.isNull())
        return;
    // A record popped after the site stopped is dropped unsent, and the checks below end the
    // transfer.
    if (!m_site.stopped())
        execute(record, item);
    if (self.isNull())
        return;
    m_inRecord = false;
    // The state is checked again after the exchange, so a stop or disconnect that happened during
    // it ends the transfer instead of sending another record.
    if (m_site.stopped())
        abandon();
    else if (!m_site.IsConnected())
        connectionLost();
    else if (m_queue.isEmpty())
        complete();
    else
        runSoon();
}

// A read counts as done only when the answer holds at least the requested length and
// ProcessDownloadedEvents accepts its first length bytes; any extra bytes are dropped. A write
// that fails adds its item to m_missed.
void EventTransfer::execute(const QueuedCommand &record, const MemoryItem &item)
{
    const int level = m_site.accessLevel();
    const auto length = quint8(record.lengthValue());
    if (record.cmdType == QueuedCommand::SEEPROMRead) {
        const QByteArray answer = m_site.SEEPROMRead(level, length, record.address);
        // A read that failed leaves the events as they were: bytes of 255 in its place would
        // enable every event as "63 Months", and the next save would keep that.
        if (answer.size() < record.lengthValue()
            || !EventRecords::ProcessDownloadedEvents(m_site.seeprom().Events, *m_map, answer.left(record.lengthValue()),
                                                      item.address)) {
            m_missed.push_back(item);
            return;
        }
        ++m_done;
        return;
    }
    const bool written = m_site.SEEPROMWrite(level, length, record.address, record.data);
    if (written)
        ++m_done;
    else
        m_missed.push_back(item);
}

// Stops the tick, empties the queue and releases the hold. It neither re-enables the host's fields
// nor emits; the callers do that.
void EventTransfer::end()
{
    m_tmrProgram.stop();
    m_running = false;
    ClearProgQueue();
    m_hold.reset();
}

void EventTransfer::abandon()
{
    // The site is being removed: nothing more of it is touched, but the other sites' timers
    // must not stay held.
    end();
    emit finished(Outcome::ConnectionLost);
}

// The counts come from done plus missed; for example, 10 done and 2 missed prints "2 of 12 items
// were not read". The workspace is saved after either direction.
void EventTransfer::complete()
{
    m_tmrProgram.stop();
    m_running = false;
    m_host->fieldsEnabled(true, true);
    const QString what = m_download ? QStringLiteral("download") : QStringLiteral("upload");
    if (m_missed.empty()) {
        m_program.PrintMsg(siteLabel(), QStringLiteral("Events ") + what + QStringLiteral(" completed."));
    } else {
        const int all = m_done + missedItems();
        m_program.PrintMsg(siteLabel(),
                           m_download ? QStringLiteral("Events download incomplete: %1 of %2 items were not read; "
                                                       "those events keep what they held before.")
                                            .arg(missedItems())
                                            .arg(all)
                                      : QStringLiteral("Events upload incomplete: %1 of %2 items were not written.")
                                            .arg(missedItems())
                                            .arg(all));
    }
    if (m_download)
        m_host->loadEventsData();
    else
        auditUpload(m_missed.empty() ? QStringLiteral("completed")
                                     : QStringLiteral("incomplete: %1 of %2 items not written")
                                           .arg(missedItems())
                                           .arg(m_done + missedItems()));
    m_host->saveEverything();
    // What the unit did not deliver or did not take is not known to be there: those items
    // keep their earlier snapshot, so the next "Upload Changes Only" still sends them.
    const EventSnapshot before = m_snapshot;
    EventList known = m_site.seeprom().Events;
    for (const MemoryItem &item : m_missed) {
        const EventRecords::EventRange range = EventRecords::eventsOf(item);
        for (int e = range.first; e < range.first + range.count; ++e) {
            const UnitEvent &was = before.events()[size_t(e)];
            UnitEvent &now = known[size_t(e)];
            switch (item.id) {
            case ItemId::EventDurations: now.Duration = was.Duration; break;
            case ItemId::EventPeriods: now.Period = was.Period; break;
            case ItemId::EventStartTimes: now.TimeDate = was.TimeDate; break;
            case ItemId::EventActions: now.Action = was.Action; break;
            case ItemId::EventEnableBits: now.Enabled = was.Enabled; break;
            default: break;
            }
        }
    }
    m_snapshot.take(known);
    m_hold.reset();
    emit finished(m_missed.empty() ? Outcome::Completed : Outcome::Incomplete);
}

// The kind text comes from m_uploadKind, and m_done is the number of items the unit took.
void EventTransfer::auditUpload(const QString &result)
{
    const QString kind = m_uploadKind == Upload::ChangesOnly ? QStringLiteral("changes only")
        : m_uploadKind == Upload::FactoryDefaults            ? QStringLiteral("factory defaults")
                                                             : QStringLiteral("entire grid");
    m_site.audit(QStringLiteral("Event upload"), QStringLiteral("%1; %2 items written").arg(kind).arg(m_done), result);
}

void EventTransfer::connectionLost()
{
    // remaining() is read before end(), because end empties the queue. The items not done are the
    // records still queued plus those missed.
    const int left = remaining();
    end();
    if (!m_download)
        auditUpload(
            QStringLiteral("connection lost: %1 of %2 items not written").arg(left + missedItems()).arg(m_total));
    m_host->fieldsEnabled(true, true);
    // The host disconnects the site; when it returns false, the site is disconnected directly.
    if (!m_host->disconnectSite())
        m_site.Disconnect();
    m_program.PrintMsg(siteLabel(), QStringLiteral("Events %1 interrupted: the connection was lost with %2 of %3 items "
                                                   "not done.")
                                        .arg(m_download ? QStringLiteral("download") : QStringLiteral("upload"))
                                        .arg(left + missedItems())
                                        .arg(m_total));
    emit finished(Outcome::ConnectionLost);
}
