/*
 * Queues the unit's alarm-stack operations as command records and carries them out when the
 * command executor hands them to handleRecord. Reads fill m_new and m_saved, and each operation
 * ends by emitting the site's signals. For web server sites the answers come from the last fetched
 * meters page or from control requests, shaped like a unit's answer with a leading "k".
 * Active-alarm reads during polling run as an asynchronous exchange and call their done callback
 * when finished.
 */
#include "SiteAlarms.h"

#include "ErrorTrap.h"
#include "IvqINETComm.h"
#include "KorvoCommands.h"
#include "Program.h"
#include "QueuedCommand.h"
#include "Site.h"
#include "SiteRecord.h"
#include "WebPages.h"

#include <QHash>

SiteAlarms::SiteAlarms(Site &site, Program &program) : m_site(site), m_program(program) {}

namespace {

QueuedCommand forViewer(qint32 type)
{
    return QueuedCommand::of(type).withPurpose(QueuedCommand::Purpose::AlarmsForViewer);
}

} // namespace

// The purpose travels with the record, so handleRecord knows later whether the answer should also
// light the channels' triggers.
bool SiteAlarms::readNewStack(Reader reader)
{
    return m_site.addCommand(QueuedCommand::of(QueuedCommand::ReadNewAlarms)
                                 .withPurpose(reader == Reader::Polling ? QueuedCommand::Purpose::AlarmsForPolling
                                                                        : QueuedCommand::Purpose::AlarmsForViewer));
}

bool SiteAlarms::readSavedStack()
{
    return m_site.addCommand(QueuedCommand::of(QueuedCommand::ReadSavedAlarms));
}

// Moving an alarm changes both stacks, so both are queued for a re-read by the viewer after the
// move.
bool SiteAlarms::moveNewToSaved(int index)
{
    return queueIndexed(QueuedCommand::MoveAlarmToSaved, index,
                        {forViewer(QueuedCommand::ReadNewAlarms), forViewer(QueuedCommand::ReadSavedAlarms)});
}

bool SiteAlarms::removeNew(int index)
{
    return queueIndexed(QueuedCommand::DeleteNewAlarm, index, {forViewer(QueuedCommand::ReadNewAlarms)});
}

bool SiteAlarms::removeSaved(int index)
{
    return queueIndexed(QueuedCommand::DeleteSavedAlarm, index, {forViewer(QueuedCommand::ReadSavedAlarms)});
}

bool SiteAlarms::acknowledgeAll()
{
    return m_site.addCommand(QueuedCommand::of(QueuedCommand::AcknowledgeAllAlarms));
}

bool SiteAlarms::removeAll()
{
    return m_site.addCommand(QueuedCommand::of(QueuedCommand::DeleteAllAlarms));
}

// An index of 300, say, is logged and nothing is queued. Otherwise each re-read is still queued
// when an earlier add failed: addCommand stands first in the &&, so it always runs. The result is
// true only if every add succeeded.
bool SiteAlarms::queueIndexed(qint32 type, int index, const QList<QueuedCommand> &rereads)
{
    // The unit takes the index as one byte: a larger one would address another alarm.
    if (index < 0 || index > 255) {
        m_site.log(QStringLiteral("Alarm index %1 is out of the unit's range; nothing was sent").arg(index));
        return false;
    }
    bool queued = m_site.addCommand(QueuedCommand::of(type, QByteArray(1, char(index))));
    for (const QueuedCommand &record : rereads)
        queued = m_site.addCommand(record) && queued;
    return queued;
}

// False tells the caller the record is not an alarm record.
bool SiteAlarms::handleRecord(const QueuedCommand &record)
{
    using Q = QueuedCommand;
    switch (record.cmdType) {
    case Q::ReadNewAlarms:
        readNewStackRecord(record.purpose == Q::Purpose::AlarmsForPolling ? Reader::Polling : Reader::Viewer);
        return true;
    case Q::ReadSavedAlarms:
        readSavedStackRecord();
        return true;
    case Q::MoveAlarmToSaved:
    case Q::DeleteNewAlarm:
    case Q::DeleteSavedAlarm:
    case Q::AcknowledgeAllAlarms:
    case Q::DeleteAllAlarms:
        stackCommand(record);
        return true;
    default:
        return false;
    }
}

void SiteAlarms::readNewStackRecord(Reader reader)
{
    // A web server site has no stack command; its stack is taken from the meters page fetched
    // last.
    const QByteArray answer = m_site.connectionType() == Site::ConnWebServer
                                  ? webNewStackAnswer()
                                  : m_site.cmdKorvo(m_site.accessLevel(), KorvoCmd::ReadNewAlarmStack);
    // The site may have been stopped while the exchange waited; nothing is touched then.
    if (m_site.stopped())
        return;
    // A failed read leaves the stack read before in place.
    if (m_site.validateResponse(answer, QStringLiteral("read new alarm stack")) != KorvoCmd::Result::Success)
        return;
    // The first byte of the answer is its result code; the entries follow it.
    m_new = AlarmStack::parse(answer.mid(1));
    m_site.connection().showAlarmLevel(m_new.level);
    // Only a read made for polling, with alarms in it, sets triggers; a viewer's read leaves the
    // dials and lamps alone.
    if (reader == Reader::Polling && !m_new.isEmpty())
        showTriggers();
    emit m_site.newAlarmStackRead(reader);
    emit m_site.statusChanged();
}

void SiteAlarms::showTriggers()
{
    // Entries from an unknown source set no trigger; the signal still goes out for all groups
    // (255).
    for (const AlarmEntry &e : m_new.entries) {
        switch (e.source) {
        case AlarmKinds::Source::Status:
            m_site.poller().setTrigger(e.channel, SitePoller::Lamp, e.kind);
            break;
        case AlarmKinds::Source::Meter:
            m_site.poller().setTrigger(e.channel, SitePoller::Dial, e.kind);
            break;
        case AlarmKinds::Source::Unknown:
            break;
        }
    }
    emit m_site.alarmStateChanged(255);
}

void SiteAlarms::readSavedStackRecord()
{
    const QByteArray answer = m_site.cmdKorvo(m_site.accessLevel(), KorvoCmd::ReadSavedAlarmStack);
    if (m_site.stopped())
        return;
    const bool read = m_site.validateResponse(answer, QStringLiteral("read saved alarm stack")) == KorvoCmd::Result::Success;
    // Unlike the new stack, a failed read empties the saved stack.
    m_saved = AlarmStack::parse(read ? answer.mid(1) : QByteArray());
    emit m_site.savedAlarmStackRead();
}

void SiteAlarms::stackCommand(const QueuedCommand &record)
{
    using Q = QueuedCommand;
    struct Operation
    {
        quint8 command;
        const char *context; // "%1" stands for the alarm index
        bool indexed;
        const char *auditAction;
    };
    // Built once, on first use, and keyed by queue type; handleRecord passes only these five
    // types.
    static const QHash<qint32, Operation> operations = {
        {Q::MoveAlarmToSaved, {KorvoCmd::MoveAlarmToSaved, "move alarm %1 to save stack", true, "Alarm acknowledge"}},
        {Q::DeleteNewAlarm, {KorvoCmd::DeleteNewAlarm, "delete alarm %1 from new stack", true, "Alarm delete"}},
        {Q::DeleteSavedAlarm, {KorvoCmd::DeleteSavedAlarm, "delete alarm %1 from saved stack", true, "Alarm delete"}},
        {Q::AcknowledgeAllAlarms,
         {KorvoCmd::AcknowledgeAllAlarms, "acknowledge all new alarms", false, "Alarm acknowledge"}},
        {Q::DeleteAllAlarms, {KorvoCmd::DeleteAllAlarms, "delete all alarms", false, "Alarm delete"}},
    };
    const Operation op = operations.value(record.cmdType);
    // A record without an index byte is taken as alarm 0.
    const int index = record.data.isEmpty() ? 0 : quint8(record.data.at(0));
    const QString context = op.indexed ? QString::fromLatin1(op.context).arg(index) : QString::fromLatin1(op.context);
    // Indexed operations send only the index byte; the bulk ones send no parameters.
    const QByteArray data = op.indexed ? record.data.left(1) : QByteArray();

    QByteArray answer;
    // Only acknowledgements take the web path; deletes on a web server site still go out as unit
    // commands.
    const bool webAcknowledge = m_site.connectionType() == Site::ConnWebServer
                                && (record.cmdType == Q::MoveAlarmToSaved || record.cmdType == Q::AcknowledgeAllAlarms);
    if (webAcknowledge) {
        // The web server takes acknowledgements as control requests and answers nothing to
        // read: one that reached it counts as taken, one that did not as unanswered.
        IvqINETComm &web = m_site.exchange().web();
        const WebPages pages(web.SIDPW());
        const QString request = record.cmdType == Q::AcknowledgeAllAlarms ? pages.ackAllAlarms() : pages.ackAlarm(index);
        // When the guarded request fails, the answer stays empty and is judged as unanswered
        // below.
        if (ErrorTrap::guard(m_program, [&] { web.HTTPReq_GET(web.hostAddress(), web.portNum(), request, true); }))
            answer = "k";
    } else {
        answer = m_site.cmdKorvo(m_site.accessLevel(), op.command, data);
    }
    if (m_site.stopped())
        return;
    const quint8 code = m_site.validateResponse(answer, context);
    // Every outcome is audited, with the unit's answer code as its result.
    m_site.audit(QString::fromLatin1(op.auditAction), context, AuditEntry::unitAnswer(code));
    // Only the bulk acknowledge or delete empties the new stack as a whole, so only they report
    // the alarms cleared.
    if (code == KorvoCmd::Result::Success && (record.cmdType == Q::AcknowledgeAllAlarms || record.cmdType == Q::DeleteAllAlarms))
        emit m_site.alarmsCleared();
}

// Empty when no page was fetched or the alarm list could not be read; otherwise "k" is put in
// front so the text reads like a successful unit answer.
QByteArray SiteAlarms::webNewStackAnswer()
{
    const WebMetersPage &page = m_site.lastWebPage();
    if (page.isEmpty())
        return QByteArray();
    const WebAlarmList list = WebAlarmList::fromPage(page);
    if (!list.error.isEmpty()) {
        m_site.log(QStringLiteral("Read alarms failed: ") + list.error);
        return QByteArray();
    }
    return "k" + list.text;
}

QByteArray SiteAlarms::webActiveAlarmsAnswer() const
{
    const WebMetersPage &page = m_site.lastWebPage();
    if (page.isEmpty())
        return QByteArray();
    // After "k", one byte per tag in this order, the four bitmaps readActiveAlarms expects; a
    // number above 255 keeps only its low byte.
    QByteArray answer = "k";
    for (const char *tag : {"actmc", "actmw", "actsc", "actsw"})
        answer += char(quint8(page.number(QLatin1String(tag))));
    return answer;
}

// The web path finishes at once, the unit path from the exchange's callback; in both, done is
// skipped once the site is stopped.
void SiteAlarms::readActiveAlarms(int level, quint8 group, std::function<void()> done)
{
    if (m_site.connectionType() == Site::ConnWebServer) {
        readActiveAlarms(group, webActiveAlarmsAnswer());
        if (!m_site.stopped())
            done();
        return;
    }
    m_site.exchange().beginKorvo(level, KorvoCmd::ReadActiveAlarms, QByteArray(1, char(group)),
                                 [this, group, done](const QByteArray &answer) {
                                     // The answer is handled under ErrorTrap::guard, and done is
                                     // then called whatever the handling did, unless the site
                                     // stopped.
                                     ErrorTrap::guard(m_program, [&] { readActiveAlarms(group, answer); });
                                     if (!m_site.stopped())
                                         done();
                                 });
}

void SiteAlarms::readActiveAlarms(quint8 group, const QByteArray &answer)
{
    if (m_site.stopped())
        return;
    // A failed read counts as a failed poll for the poller.
    if (m_site.validateResponse(answer, QStringLiteral("read active alarms %1").arg(group)) != KorvoCmd::Result::Success) {
        m_site.poller().pollFailed();
        return;
    }
    m_site.poller().pollAnswered();
    // An answer of fewer than 3 bytes counts as answered but changes nothing; one of 3, 4 or more
    // than 5 bytes is reported as corrupted.
    if (answer.size() < 3)
        return;
    const QByteArray bitmaps = answer.mid(1);
    if (bitmaps.size() != 4) {
        ErrorTrap::report(m_program, 513, QStringLiteral("Custom: corrupted data packet/bad link"));
        return;
    }
    // Groups above 3 are answered but not stored.
    if (group > 3)
        return;
    m_site.poller().setActiveAlarms(group, ActiveAlarms::fromBitmaps(bitmaps));
    emit m_site.alarmStateChanged(group);
}

void SiteAlarms::counterChanged(quint8 group, quint8 counter)
{
    // The group's triggers are cleared first; a nonzero counter queues a polling read of the new
    // stack, which sets them again from its entries.
    m_site.poller().clearTriggers(group);
    if (counter != 0) {
        readNewStack(Reader::Polling);
        return;
    }
    m_site.connection().showAlarmLevel(AlarmKinds::Level::NoAlarm);
    emit m_site.alarmsCleared();
    emit m_site.alarmStateChanged(group);
}

QString SiteAlarms::GetAlarmLogSymbol(int kind) const
{
    const SiteRecord &r = m_site.record();
    const int index = AlarmKinds::logSymbolIndex(kind);
    // Empty when the site appends no markers or the kind has no symbol index.
    if (!r.SWAppendMarkers || index < 0)
        return QString();
    return r.Logs.SWLogAlarmSymbol[size_t(index)];
}
