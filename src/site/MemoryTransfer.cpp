#include "MemoryTransfer.h"

#include "Dialogs.h"
#include "Program.h"
#include "Site.h"
#include "UnitMemoryMap.h"

#include <QPointer>

MemoryTransfer::MemoryTransfer(Program &program, Site &site, MemoryTransferHost &host, QObject *parent)
    : QObject(parent), m_program(program), m_site(site), m_host(host)
{
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &MemoryTransfer::tick);
}

MemoryTransfer::~MemoryTransfer() = default;

QString MemoryTransfer::siteLabel() const
{
    return m_site.siteLabel();
}

bool MemoryTransfer::unitReady()
{
    if (!m_site.IsFWVerValid()) {
        m_program.dialogs().message(
            QStringLiteral("Undetermined unit hardware/firmware version.  Please connect first."), siteLabel(),
            Dialogs::Icon::Exclamation);
        return false;
    }
    if (m_site.connectionType() == Site::ConnWebServer) {
        // The web server carries no memory reads or writes: every item would fail.
        m_site.log(QStringLiteral("Webserver communication doesn't support such action or part of it.  Please connect "
                                  "via serial link for full control."));
        return false;
    }
    return true;
}

bool MemoryTransfer::open(bool download, const QString &cancelled)
{
    m_host.fieldsEnabled(false, true);
    // Connecting waits with the event loop running: a second start meanwhile is refused.
    m_running = true;
    // Asked for without the hold, which is taken here so that it is released at the end
    // whatever the transfer meets.
    if (!m_site.ConnectAndPrepareKorvo(false)) {
        m_running = false;
        m_program.PrintMsg(siteLabel(), cancelled);
        m_host.fieldsEnabled(true, true);
        return false;
    }
    m_hold.emplace(m_program);
    m_download = download;
    m_steps.clear();
    m_total = 0;
    m_done.clear();
    m_missed.clear();
    return true;
}

void MemoryTransfer::push(const QueuedCommand &record, const MemoryItem &item)
{
    m_steps.push_back(Step{record, item});
    m_total = remaining();
}

void MemoryTransfer::queueRead(const MemoryItem &item)
{
    const qint32 type = item.memory == UnitMemory::EEProm ? QueuedCommand::EEPROMRead : QueuedCommand::SEEPROMRead;
    push(QueuedCommand::memory(type, item.address, item.length), item);
}

void MemoryTransfer::queueWrite(const MemoryItem &item, const QByteArray &bytes, bool toFactoryCopy)
{
    const MemoryItem target = toFactoryCopy ? UnitMemoryMap::factoryCopy(item) : item;
    const qint32 type = target.memory == UnitMemory::EEProm ? QueuedCommand::EEPROMWrite : QueuedCommand::SEEPROMWrite;
    push(QueuedCommand::memory(type, target.address, target.length, bytes), item);
}

void MemoryTransfer::start()
{
    emit progressChanged(m_total, remaining());
    m_timer.start();
    runSoon();
}

void MemoryTransfer::runSoon()
{
    // The next record goes out as soon as the event loop is free, not at the next tick; the
    // tick stays for the records held back while the site is busy.
    QTimer::singleShot(0, this, &MemoryTransfer::tick);
}

void MemoryTransfer::tick()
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
    if (m_steps.empty()) {
        complete();
        return;
    }
    // Whoever hears of the progress may run a wait of their own (a Disconnect does): the ticks
    // it lets through must not start the next record meanwhile.
    QPointer<MemoryTransfer> self(this);
    m_inRecord = true;
    const Step step = std::move(m_steps.front());
    m_steps.pop_front();
    m_program.PrintMsg(siteLabel(), progressText());
    emit progressChanged(m_total, remaining());
    if (self.isNull())
        return;
    if (!m_site.stopped())
        send(step);
    if (self.isNull())
        return;
    m_inRecord = false;
    if (m_site.stopped())
        abandon();
    else if (!m_site.IsConnected())
        connectionLost();
    else if (m_steps.empty())
        complete();
    else
        runSoon();
}

void MemoryTransfer::send(const Step &step)
{
    const QueuedCommand &record = step.record;
    const int level = m_site.accessLevel();
    const auto length = quint8(record.lengthValue());
    QPointer<MemoryTransfer> self(this);
    bool done = false;
    if (record.cmdType == QueuedCommand::EEPROMRead || record.cmdType == QueuedCommand::SEEPROMRead) {
        const QByteArray answer = record.cmdType == QueuedCommand::EEPROMRead
            ? m_site.EEPROMRead(level, length, record.address)
            : m_site.SEEPROMRead(level, length, record.address);
        if (self.isNull())
            return;
        // A read that failed or was given up leaves the item as it was: whatever stood in for
        // the missing bytes would be written into the unit by the next upload.
        done = answer.size() >= record.lengthValue() && storeRead(step.item, answer.left(record.lengthValue()));
    } else {
        done = record.cmdType == QueuedCommand::EEPROMWrite
            ? m_site.EEPROMWrite(level, length, record.address, record.data)
            : m_site.SEEPROMWrite(level, length, record.address, record.data);
        if (self.isNull())
            return;
    }
    (done ? m_done : m_missed).push_back(step.item);
}

void MemoryTransfer::end()
{
    m_timer.stop();
    m_running = false;
    m_steps.clear();
    m_hold.reset();
}

void MemoryTransfer::withdraw()
{
    end();
    m_host.fieldsEnabled(true, true);
}

void MemoryTransfer::complete()
{
    end();
    if (!m_download)
        auditUpload(m_missed.empty() ? QStringLiteral("completed")
                                     : QStringLiteral("incomplete: %1 of %2 items not written")
                                           .arg(missedItems())
                                           .arg(doneItems() + missedItems()));
    const Outcome outcome = m_missed.empty() ? Outcome::Completed : Outcome::Incomplete;
    completed();
    emit finished(outcome);
}

void MemoryTransfer::connectionLost()
{
    const int notDone = remaining() + missedItems();
    end();
    if (!m_download)
        auditUpload(QStringLiteral("connection lost: %1 of %2 items not written").arg(notDone).arg(m_total));
    m_host.fieldsEnabled(true, true);
    if (!m_host.disconnectSite())
        m_site.Disconnect();
    interrupted(notDone);
    emit finished(Outcome::ConnectionLost);
}

void MemoryTransfer::abandon()
{
    // The site is being removed: nothing more of it is touched, but the other sites' timers
    // must not stay held.
    end();
    emit finished(Outcome::ConnectionLost);
}
