/*
 * Tracks each site's connection state, last poll time and given-up e-mails, and publishes them
 * with live alarm and mail counts as a JSON status file that the status command reads back. A
 * `Track` per site is appended in site-index order by `start()`, so track `i` belongs to site `i`.
 * Site and alarm signals only call `changed()`, which arms a short settle timer, while a repeating
 * refresh timer writes regardless. Both timers end in `write()`, which re-syncs connection states,
 * builds a `Snapshot` and replaces the file through `QSaveFile`. `finish()` stops both timers
 * before the last write, so that write, with running false, stays on disk.
 */
#include "MonitorStatus.h"

#include "AlarmCenter.h"
#include "AlarmMailTracker.h"
#include "Clock.h"
#include "MonitorSites.h"
#include "Site.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// An invalid time prints as "never", so a site that was never polled still gets a readable line.
QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("never");
}

// An invalid time is stored as an empty string; `fromIso` turns that back into an invalid
// `QDateTime`, so "never" survives a write and a read.
QString isoText(const QDateTime &t)
{
    return t.isValid() ? t.toString(Qt::ISODate) : QString();
}

QDateTime fromIso(const QJsonValue &v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODate);
}

} // namespace

QString MonitorStatus::SiteLine::text() const
{
    const QString state = connected ? QStringLiteral("connected") : QStringLiteral("not connected");
    // When `since` is invalid the whole " since …" part is dropped, giving e.g. "A: not connected;
    // last poll never; …".
    const QString when = since.isValid() ? QStringLiteral(" since ") + timeText(since) : QString();
    // The first `arg` call fills %1 to %4 from the four strings; each later call fills the lowest
    // remaining marker, so the counts land in %5, %6 and %7 in that order.
    return QStringLiteral("%1: %2%3; last poll %4; alarms waiting %5; e-mails waiting %6, failed %7")
        .arg(label, state, when, timeText(lastPoll))
        .arg(alarmsWaiting)
        .arg(mailsWaiting)
        .arg(mailsFailed);
}

MonitorStatus::MonitorStatus(const Clock &clock, MonitorSites &sites, AlarmCenter &alarms, QString path,
                             QObject *parent)
    : QObject(parent), m_clock(clock), m_sites(sites), m_alarms(alarms), m_path(std::move(path))
{
    // Both timers lead to `write`: refresh repeats every `RefreshMs`, while settle fires once,
    // `SettleMs` after the first change of a burst.
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &MonitorStatus::write);
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &MonitorStatus::write);
}

void MonitorStatus::start()
{
    m_running = true;
    // Cleared so that the tracks are rebuilt from scratch and index `i` again matches site `i`.
    m_tracks.clear();
    for (int i = 0; i < m_sites.count(); ++i)
        follow(i, m_sites.site(i));
    connect(&m_alarms, &AlarmCenter::rowsChanged, this, &MonitorStatus::changed);
    connect(&m_alarms.mailTracker(), &AlarmMailTracker::status, this, &MonitorStatus::changed);
    // Failed e-mails are counted here, per site, because the snapshot takes only the waiting count
    // from the tracker; the bounds check skips a site whose index has no track.
    connect(&m_alarms.mailTracker(), &AlarmMailTracker::gaveUp, this, [this](const AlarmDispatch::Mail &mail) {
        const Site *site = m_sites.alarmSite(mail.key.site);
        if (site && site->SiteIndex() < m_tracks.size())
            ++m_tracks[site->SiteIndex()].mailsFailed;
        changed();
    });
    // The first status goes out at once instead of after the first refresh interval.
    write();
    m_refresh.start();
}

void MonitorStatus::follow(int index, Site &site)
{
    Track track;
    // A track starts as not connected with `since` set to now; the first `write` syncs it with the
    // site's real state.
    track.since = m_clock.now();
    m_tracks << track;
    // `index` is captured by value, so each lambda keeps addressing the same slot of `m_tracks`.
    connect(&site, &Site::statusChanged, this, [this, index] {
        if (syncConnection(index))
            changed();
    });
    // Polls come several times a second; their time rides on the regular refresh, so that the
    // file is not replaced (and synced) at every poll. Only the first poll writes at once.
    connect(&site, &Site::channelsUpdated, this, [this, index] {
        // Read before `lastPoll` is overwritten; otherwise every poll would look like a repeat.
        const bool first = !m_tracks[index].lastPoll.isValid();
        m_tracks[index].lastPoll = m_clock.now();
        if (first)
            changed();
    });
}

bool MonitorStatus::syncConnection(int index)
{
    Track &t = m_tracks[index];
    const bool connected = m_sites.site(index).connectionState() == ConnectionState::Connected;
    // `since` moves only when the state actually flips, so repeated status signals do not reset
    // the time shown.
    if (connected == t.connected)
        return false;
    t.connected = connected;
    t.since = m_clock.now();
    return true;
}

void MonitorStatus::changed()
{
    // A running timer is not restarted: a steady stream of changes still produces a write at most
    // `SettleMs` after the first one instead of postponing it forever.
    if (!m_settle.isActive())
        m_settle.start();
}

void MonitorStatus::finish()
{
    // Timers stop first so that no later write can replace the final running=false status.
    m_refresh.stop();
    m_settle.stop();
    m_running = false;
    write();
}

MonitorStatus::Snapshot MonitorStatus::snapshot() const
{
    Snapshot s;
    s.written = m_clock.now();
    s.running = m_running;
    // Bounded by both counts, so only sites that have a track are reported.
    for (int i = 0; i < m_tracks.size() && i < m_sites.count(); ++i) {
        const Track &t = m_tracks.at(i);
        SiteLine line;
        line.label = m_sites.site(i).siteLabel();
        line.connected = t.connected;
        line.since = t.since;
        line.lastPoll = t.lastPoll;
        // Alarm and waiting-mail counts are queried live here rather than kept in `Track`.
        line.alarmsWaiting = m_alarms.queue().countForSite(m_sites.site(i).id());
        line.mailsWaiting = m_alarms.mailTracker().waitingFor(m_sites.site(i).id());
        line.mailsFailed = t.mailsFailed;
        s.sites << line;
    }
    return s;
}

void MonitorStatus::write()
{
    // A change the site did not announce (a stop, a disconnect at the end) still shows.
    for (int i = 0; i < m_tracks.size() && i < m_sites.count(); ++i)
        syncConnection(i);
    // Taken after the sync above, so the file shows states the sites never announced.
    const Snapshot s = snapshot();
    QJsonArray sites;
    for (const SiteLine &line : s.sites) {
        sites.append(QJsonObject{{QStringLiteral("label"), line.label},
                                 {QStringLiteral("connected"), line.connected},
                                 {QStringLiteral("since"), isoText(line.since)},
                                 {QStringLiteral("lastPoll"), isoText(line.lastPoll)},
                                 {QStringLiteral("alarmsWaiting"), line.alarmsWaiting},
                                 {QStringLiteral("mailsWaiting"), line.mailsWaiting},
                                 {QStringLiteral("mailsFailed"), line.mailsFailed}});
    }
    const QJsonObject root{{QStringLiteral("written"), isoText(s.written)},
                           {QStringLiteral("running"), s.running},
                           {QStringLiteral("sites"), sites}};
    // `QSaveFile` writes to a temporary file and replaces the target only on `commit`; the `&&`
    // chain skips the write and the commit once a step fails, and `write` returns -1 on error.
    QSaveFile file(m_path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(root).toJson()) >= 0
                         && file.commit();
    if (written) {
        m_failing = false;
        return;
    }
    // `m_failing` keeps `writeFailed` to one signal per run of failures; the next successful write
    // clears it.
    if (!m_failing)
        emit writeFailed(QStringLiteral("The status file %1 cannot be written (%2)").arg(m_path, file.errorString()));
    m_failing = true;
}

std::optional<MonitorStatus::Snapshot> MonitorStatus::read(const QString &path, QString *problem)
{
    QFile file(path);
    // `exists` separates a missing file, meaning the monitor never ran in this folder, from one
    // that is present but unreadable.
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("no status in ") + path + QStringLiteral(": ")
                   + (file.exists() ? file.errorString() : QStringLiteral("the monitor has not run in this folder"));
        return std::nullopt;
    }
    // The monitor writes a few hundred bytes a site; anything far larger is not its file.
    constexpr qint64 MaxBytes = 4 * 1024 * 1024;
    // An oversized file yields a null document, which fails the `isObject` test below and is
    // reported like any foreign file.
    const QJsonDocument doc = file.size() <= MaxBytes ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
    if (!doc.isObject() || !doc.object().value(QStringLiteral("sites")).isArray()) {
        *problem = QStringLiteral("the status file ") + path + QStringLiteral(" is not one the monitor wrote");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    Snapshot s;
    // Absent or mistyped fields fall back to an invalid time, false or 0, so a partial file still
    // gives a snapshot.
    s.written = fromIso(root.value(QStringLiteral("written")));
    s.running = root.value(QStringLiteral("running")).toBool();
    for (const QJsonValue &v : root.value(QStringLiteral("sites")).toArray()) {
        const QJsonObject o = v.toObject();
        SiteLine line;
        line.label = o.value(QStringLiteral("label")).toString();
        line.connected = o.value(QStringLiteral("connected")).toBool();
        line.since = fromIso(o.value(QStringLiteral("since")));
        line.lastPoll = fromIso(o.value(QStringLiteral("lastPoll")));
        line.alarmsWaiting = o.value(QStringLiteral("alarmsWaiting")).toInt();
        line.mailsWaiting = o.value(QStringLiteral("mailsWaiting")).toInt();
        line.mailsFailed = o.value(QStringLiteral("mailsFailed")).toInt();
        s.sites << line;
    }
    return s;
}
