/*
 * Keeps the program's single alarm list in step with the sites: stack reads add or refresh
 * entries, lost lines add disconnect entries, and cleared or removed sites take them away. Each
 * change passes through UpdateAlarmList(), which rebuilds the window's rows in the queue's order
 * and may start dispatch at once. A timer calls dispatchTick(), which hands the queue to
 * AlarmDispatch and passes the resulting e-mails to AlarmMailTracker. The tracker's reports come
 * back as row statuses and log lines. Sites are reached only through the AlarmSites pointer, so
 * most actions do nothing until setSites() has been called.
 */
#include "AlarmCenter.h"

#include "AlarmDispatch.h"
#include "AlarmMailTracker.h"
#include "AlarmSounds.h"
#include "AlarmStack.h"
#include "Clock.h"
#include "Program.h"
#include "SMTPMailer.h"
#include "Site.h"
#include "SiteData.h"
#include "SiteAlarms.h"

#include <QFileInfo>
#include <QLocale>

namespace {

const QString EmailSource = QStringLiteral("EMAIL");

} // namespace

// The tracker looks up site records through this object, so it always sees the sites as they are
// at the moment, and a gone site gives it null.
AlarmCenter::AlarmCenter(Program &program, SMTPMailer &mailer, QObject *parent)
    : QObject(parent), m_program(program), m_soundFolder(AlarmSounds::SystemSoundFolder),
      m_tracker(new AlarmMailTracker(
          mailer, [this](SiteId site) { return record(site); }, this))
{
    m_tmrDispatch.setInterval(AlarmInterval);
    connect(&m_tmrDispatch, &QTimer::timeout, this, &AlarmCenter::dispatchTick);
    connect(&mailer, &SMTPMailer::Feedback, this, &AlarmCenter::onFeedback);
    // Delivery progress from the tracker becomes the status text of the matching row.
    connect(m_tracker, &AlarmMailTracker::status, this,
            [this](const AlarmKey &key, const QString &text) { UpdateAlarmList(text, key); });
    connect(m_tracker, &AlarmMailTracker::delivered, this, [this](const AlarmDispatch::Mail &mail) {
        m_program.PrintMsg(EmailSource, QStringLiteral("Email sent to ") + mail.address + mail.progress);
    });
}

AlarmCenter::~AlarmCenter() = default;

Site *AlarmCenter::siteOf(SiteId site) const
{
    return m_sites ? m_sites->alarmSite(site) : nullptr;
}

const SiteRecord *AlarmCenter::record(SiteId site) const
{
    const Site *s = siteOf(site);
    return s ? &s->record() : nullptr;
}

QString AlarmCenter::rowLabel(const Row &row) const
{
    const Site *s = siteOf(row.key.site);
    // A site that is gone is labelled with place -1.
    return row.key.label(s ? s->SiteIndex() : -1);
}

void AlarmCenter::attachSite(Site &site)
{
    // The lambdas hold the site by reference; Qt drops these connections when the site, their
    // sender, is destroyed.
    connect(&site, &Site::newAlarmStackRead, this,
            [this, &site](SiteAlarms::Reader reader) { newStackRead(site, reader); });
    connect(&site, &Site::savedAlarmStackRead, this, [this, &site] { emit viewerSavedStack(site.id()); });
    connect(&site, &Site::alarmsCleared, this, [this, &site] { alarmsCleared(site); });
    connect(&site, &Site::connectionLost, this, [this, &site] { connectionLost(site); });
}

void AlarmCenter::siteRemoved(SiteId site)
{
    m_queue.siteRemoved(site);
    m_tracker->siteRemoved(site);
    UpdateAlarmList();
    if (m_queue.isEmpty())
        emit windowClosed();
    else
        emit rowsChanged(); // the sites after it show their new place
}

void AlarmCenter::newStackRead(Site &site, SiteAlarms::Reader reader)
{
    const SiteId id = site.id();
    if (reader == SiteAlarms::Reader::Viewer) {
        emit viewerNewStack(id);
        return;
    }
    const AlarmStack &stack = site.alarms().newStack();
    // A stack read by polling is ignored while the viewer is changing the unit's stacks, so the
    // list is not rebuilt from a stack that is half edited.
    if (stack.isEmpty() || m_viewerBusy)
        return;
    // This is mark and sweep: the site's entries are marked, the stack's alarms are added or
    // refreshed, and whatever markedOf() still returns afterwards is removed.
    m_queue.markSite(id);
    for (const AlarmEntry &entry : stack.entries) {
        if (entry.alarmNumbers.isEmpty())
            continue;
        AddEmails2Que(id, entry);
    }
    removeMarkedAlarms(id);
}

void AlarmCenter::removeMarkedAlarms(SiteId site)
{
    for (const AlarmEmailObj &e : m_queue.markedOf(site))
        RemAlarmEmailObj(e.site, e.kind, e.channel);
}

void AlarmCenter::alarmsCleared(Site &site)
{
    if (m_queue.isEmpty()) {
        emit windowClosed();
        return;
    }
    if (m_queue.countForSite(site.id()) > 0)
        RemAlarmEmailObj(site.id(), 0, 0);
    if (m_viewerOpen)
        emit viewerRefreshRequested();
}

void AlarmCenter::connectionLost(Site &site)
{
    // A lost line is queued only when the site has disconnect mail enabled.
    if (site.record().DisconEnab)
        AddDisconEmail2Que(site.id());
}

QString AlarmCenter::channelLabel(const Site &site, int channel, int kind) const
{
    if (channel < 0 || channel >= ChannelCount)
        return QString();
    const SEEPromImage &seeprom = site.data().seeprom;
    // Status kinds take the unit's status labels; every other kind takes its meter labels.
    const bool status = kind == AlarmKinds::StatusWarning || kind == AlarmKinds::StatusCritical;
    return status ? seeprom.StatusLabels[size_t(channel)] : seeprom.MeterLabels[size_t(channel)];
}

void AlarmCenter::AddEmails2Que(SiteId site, const AlarmEntry &entry)
{
    Site *s = siteOf(site);
    if (!s)
        return;
    m_sites->focusMeterWindow(*s, entry.channel);
    const SiteRecord &r = s->record();
    const QDateTime now = m_program.clock().now();

    AlarmEmailObj e;
    e.site = site;
    e.channel = entry.channel;
    e.kind = entry.kind;
    e.alarmNumbers = entry.alarmNumbers;
    e.subject = QStringLiteral("Site '%1' triggered '%2' on channel '%3'")
                    .arg(s->data().seeprom.SiteLabel, entry.description, channelLabel(*s, entry.channel, entry.kind));
    // The C locale keeps day and month names in English whatever the system locale; for example,
    // zero-based channel 2 with the description "High" reads "High on channel 3 triggered at
    // 14:05:09 Thursday, Jul 4 2024".
    e.body = entry.description + QStringLiteral(" on channel %1 triggered at ").arg(entry.channel + 1) +
             QLocale::c().toString(now, QStringLiteral("HH:mm:ss dddd, MMM d yyyy")) + QStringLiteral("\r\n") +
             r.SMTPInfo.AdditionalMsg;
    e.recipients = entry.channel < ChannelCount ? int(r.SMTPInfo.recipients(entry.channel).size()) : 0;

    // GetAlarmEmailObj returns an object whose channel is NoChannel when the entry is absent,
    // which is how a new alarm is told apart from one already queued.
    const bool known = m_queue.GetAlarmEmailObj(site, e.channel, e.kind).channel != AlarmEmailObj::NoChannel;
    if (known) {
        m_queue.UpdateAlarmEmailObj(e);
    } else {
        m_queue.AddAlarmEmailObj(e);
        appended(false);
    }
    UpdateAlarmList();
    // Readings are logged and the sound is played only for a new entry, so a repeated stack read
    // does not sound the alarm again.
    if (!known) {
        m_sites->logReadings(*s);
        PlayAlarmAudio(site, e.channel, e.kind);
    }
}

void AlarmCenter::AddDisconEmail2Que(SiteId site)
{
    Site *s = siteOf(site);
    if (!s)
        return;
    AlarmEmailObj e;
    e.site = site;
    e.channel = AlarmEmailObj::DisconnectChannel;
    e.kind = 0;
    e.subject = QStringLiteral("Site '%1' Disconnected on ").arg(s->data().seeprom.SiteLabel) +
                m_program.clock().now().toString(QStringLiteral("HH:mm MM-dd-yyyy"));
    e.body = QStringLiteral("Automated email.  You can disable this notification in the Settings window under Other tab.");
    // A disconnect entry has one recipient and is already started, so the next dispatch tick mails
    // it without waiting for a start delay.
    e.recipients = 1;
    e.started = true;
    // Updating before adding keeps at most one disconnect entry for each site.
    if (!m_queue.UpdateAlarmEmailObj(e))
        m_queue.AddAlarmEmailObj(e);
    appended(true);
    UpdateAlarmList();
}

void AlarmCenter::appended(bool disconnect)
{
    emit windowShown(true);
    // DisconnectInterval is 1 ms, so a lost line is dispatched almost at once; start() restarts a
    // running timer, so each new alarm also restarts the minute count.
    m_tmrDispatch.setInterval(disconnect ? DisconnectInterval : AlarmInterval);
    m_tmrDispatch.start();
    askViewerForNewStack();
}

void AlarmCenter::askViewerForNewStack()
{
    if (!m_viewerOpen || !m_sites)
        return;
    if (Site *current = m_sites->currentSite())
        current->Alarm_ReadNewStack(SiteAlarms::Reader::Viewer);
}

void AlarmCenter::RemAlarmEmailObj(SiteId site, int kind, int channel)
{
    m_queue.RemAlarmEmailObj(site, kind, channel);
    listShortened();
}

void AlarmCenter::acknowledgeDisconnect(SiteId site)
{
    // Called at every sign of a connected site: the rows are only redone when an entry went.
    if (m_queue.removeDisconnectOf(site))
        listShortened();
}

void AlarmCenter::listShortened()
{
    UpdateAlarmList();
    if (m_queue.isEmpty()) {
        m_tmrDispatch.stop();
        emit windowClosed();
    }
}

void AlarmCenter::acknowledgeDisconnects()
{
    RemAlarmEmailObj(SiteId::None, 0, AlarmEmailObj::DisconnectChannel);
}

QString AlarmCenter::firstSlotStatus(const AlarmEmailObj &e) const
{
    const SiteRecord *r = record(e.site);
    if (!r || e.channel >= ChannelCount)
        return QString();
    const QString first = r->SMTPInfo.ChanCombinedInfo[size_t(e.channel)][0];
    if (first.isEmpty())
        return QStringLiteral("No emails assigned for this channel");
    return QStringLiteral("Found %1 assigned email(s) for this channel; 'start emailing' delay set to %2 min(s)")
        .arg(e.recipients)
        .arg(r->SMTPInfo.ChanStartEmailInt[size_t(e.channel)]);
}

void AlarmCenter::UpdateAlarmList(const QString &feed, const std::optional<AlarmKey> &srcID)
{
    bool changed = false;
    bool dispatchNow = false;
    // Rows whose alarm has gone.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (!m_queue.find(m_rows.at(i).key)) {
            m_rows.removeAt(i);
            changed = true;
            if (m_viewerOpen)
                emit viewerRefreshRequested();
        }
    }
    // Rows for alarms that have none yet, in the list's order.
    for (int i = 0; i < m_queue.size(); ++i) {
        const AlarmEmailObj &e = m_queue.entries().at(i);
        const bool hasRow = std::any_of(m_rows.begin(), m_rows.end(), [&](const Row &r) { return r.key == e.key(); });
        if (hasRow)
            continue;
        Row row{e.key(), e.subject, QString()};
        if (!e.isDisconnect() && !e.subject.isEmpty()) {
            row.status = firstSlotStatus(e);
            const SiteRecord *r = record(e.site);
            if (r && e.channel < ChannelCount) {
                const SiteSMTPInfo::RecipientSlot first = SiteSMTPInfo::recipientSlot(r->SMTPInfo.ChanCombinedInfo[size_t(e.channel)][0]);
                // The first recipient slot has offset "0" and the start delay is 0, so this e-mail
                // is due now rather than after the next minute tick.
                dispatchNow = dispatchNow || (first.offset.trimmed() == QLatin1String("0") &&
                                              r->SMTPInfo.ChanStartEmailInt[size_t(e.channel)] == 0);
            }
        }
        // Rows are inserted at their queue position, clamped to the current row count, which keeps
        // the rows in the queue's order.
        m_rows.insert(qMin(qsizetype(i), m_rows.size()), row);
        changed = true;
        emit windowShown(false);
    }
    // Counts and e-mail news on the rows.
    for (Row &row : m_rows) {
        const AlarmEmailObj *e = m_queue.find(row.key);
        // A repeated alarm shows its count, so the subject "X" with 3 alarms becomes "X [3]"; the
        // window and viewer are told only when the text actually changes.
        if (e && e->alarmCount() >= 2) {
            const QString subject = e->subject + QStringLiteral(" [%1]").arg(e->alarmCount());
            if (row.subject != subject) {
                row.subject = subject;
                changed = true;
                emit windowShown(false);
                askViewerForNewStack();
            }
        }
        if (!feed.isEmpty() && srcID && row.key == *srcID) {
            row.status = feed;
            changed = true;
        }
    }
    if (changed)
        emit rowsChanged();
    // This runs after rowsChanged, so the new rows exist before dispatch reports on them; a row is
    // added only when the queue is not empty, so the empty-queue path of dispatchTick() cannot be
    // reached from here.
    if (dispatchNow)
        dispatchTick();
}

void AlarmCenter::dispatchTick()
{
    if (m_queue.isEmpty()) {
        m_tmrDispatch.stop();
        UpdateAlarmList();
        return;
    }
    // A lost line is mailed at once; afterwards the minute counting of the alarms goes on.
    m_tmrDispatch.setInterval(AlarmInterval);
    const AlarmDispatch::Outcome outcome = AlarmDispatch::tick(
        m_queue, [this](SiteId site) { return record(site); }, m_program.clock().timeOfDay());
    for (const QString &post : outcome.posts)
        m_program.PrintMsg(EmailSource, post);
    for (const AlarmDispatch::Mail &mail : outcome.mails)
        m_tracker->send(mail);
    // The timer stops only when every entry, including those of gone sites, has handled all its
    // recipients.
    if (outcome.allProcessed)
        m_tmrDispatch.stop();
}

void AlarmCenter::onFeedback(OutgoingMail::Purpose purpose, const QString &message, qint16 code)
{
    switch (purpose) {
    case OutgoingMail::Purpose::Alarm: {
        QString text = message;
        // Line breaks are removed so that the mailer's reply fits on one status line, followed by
        // the time stamp.
        text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        m_feedback = text + QLatin1Char(' ') + m_program.clock().now().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
        emit feedbackChanged(m_feedback);
        break;
    }
    case OutgoingMail::Purpose::Message:
        // A message that did not go out is the mailer's news, whoever asked for it.
        m_program.PrintMsg(code == 0 ? QStringLiteral("Script") : EmailSource, QStringLiteral("Message: ") + message);
        break;
    case OutgoingMail::Purpose::Log:
        m_program.PrintMsg(QStringLiteral("Logs"), QStringLiteral("Sending log: ") + message, true);
        break;
    }
}

void AlarmCenter::PlayAlarmAudio(SiteId site, int channel, int kind)
{
    const SiteRecord *r = record(site);
    if (!r || !m_player)
        return;
    const QString file = AlarmSounds::fileFor(*r, channel, kind);
    if (file.isEmpty())
        return;
    QString path = AlarmSounds::resolve(file, m_soundFolder);
    // A bare file name is resolved in the sound folder first; a missing file falls back to the
    // program's own sound instead of leaving the alarm silent.
    if (!QFileInfo::exists(path)) {
        // A sound that is not there still leaves the alarm heard: the program's own plays instead.
        sayOnce(QStringLiteral("The alarm sound '%1' was not found; the program's own alarm sound plays instead.")
                          .arg(file));
        path = AlarmSounds::ownSoundFile(m_program.dataDirectory());
    }
    if (path.isEmpty() || !m_player->play(path))
        sayOnce(QStringLiteral("Unable to play the alarm sound '%1'.").arg(path.isEmpty() ? file : path));
}

void AlarmCenter::sayOnce(const QString &message)
{
    // The message text is the key, so the same problem with the same file is logged only once for
    // the life of this object.
    if (m_missingSounds.contains(message))
        return;
    m_missingSounds.insert(message);
    m_program.PrintMsg(QStringLiteral("Main"), message);
}

void AlarmCenter::setAlarmNumbers(SiteId site, const AlarmEntry &entry)
{
    AlarmEmailObj e = m_queue.GetAlarmEmailObj(site, entry.channel, entry.kind);
    // Only an entry that is already queued is changed, and only when its numbers differ.
    if (e.channel == AlarmEmailObj::NoChannel || e.alarmNumbers == entry.alarmNumbers)
        return;
    e.alarmNumbers = entry.alarmNumbers;
    m_queue.UpdateAlarmEmailObj(e);
}
