/*
 * Keeps the alarm list as a plain list searched from the front, so the first matching entry added
 * is the one found. Entries are matched by site, channel and kind. The removals select entries by
 * site, by disconnect entries, or by the marked flag. markSite sets the flag on the site's entries
 * and clears it on every other entry, so markedOf returns what the latest markSite call chose,
 * less any entry whose flag was reset through operator[] or UpdateAlarmEmailObj.
 */
#include "AlarmEmailQueue.h"

QString AlarmKey::label(int sitePosition) const
{
    return QStringLiteral("%1-%2-%3").arg(sitePosition).arg(channel).arg(kind);
}

int AlarmEmailObj::alarmCount() const
{
    // Counts commas plus one: "5,4" stands for 2 alarms and "5" for 1; an empty string stands for
    // none.
    return alarmNumbers.isEmpty() ? 0 : int(alarmNumbers.count(QLatin1Char(','))) + 1;
}

const AlarmEmailObj *AlarmEmailQueue::find(const AlarmKey &key) const
{
    for (const AlarmEmailObj &e : m_entries) {
        if (e.key() == key)
            return &e;
    }
    return nullptr;
}

void AlarmEmailQueue::AddAlarmEmailObj(const AlarmEmailObj &entry)
{
    m_entries << entry;
}

AlarmEmailObj AlarmEmailQueue::GetAlarmEmailObj(SiteId site, int channel, int kind) const
{
    for (const AlarmEmailObj &e : m_entries) {
        if (e.sameAlarm(site, channel, kind))
            return e;
    }
    // A miss returns a default entry (site None) whose channel is NoChannel, so callers tell a
    // miss by testing the channel.
    AlarmEmailObj none;
    none.channel = AlarmEmailObj::NoChannel;
    return none;
}

bool AlarmEmailQueue::UpdateAlarmEmailObj(const AlarmEmailObj &entry)
{
    for (AlarmEmailObj &e : m_entries) {
        if (e.sameAlarm(entry.site, entry.channel, entry.kind)) {
            e = entry;
            return true;
        }
    }
    return false;
}

void AlarmEmailQueue::RemAlarmEmailObj(SiteId site, int kind, int channel)
{
    // Any channel from DisconnectChannel up ignores the site and kind, so every site's disconnect
    // entry goes.
    const bool disconnects = channel >= AlarmEmailObj::DisconnectChannel;
    m_entries.removeIf([&](const AlarmEmailObj &e) {
        if (disconnects)
            return e.isDisconnect();
        // With kind 0 all of the site's entries go, whatever their channel; RemAlarmEmailObj(s, 2,
        // 5) removes only the entry of s on channel 5 with kind 2, since kind comes before channel
        // here.
        return e.site == site && (kind == 0 || (e.channel == channel && e.kind == kind));
    });
}

bool AlarmEmailQueue::removeDisconnectOf(SiteId site)
{
    // removeIf answers how many entries went; any count above zero gives true.
    return m_entries.removeIf([site](const AlarmEmailObj &e) { return e.site == site && e.isDisconnect(); }) > 0;
}

int AlarmEmailQueue::countForSite(SiteId site) const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [site](const AlarmEmailObj &e) { return e.site == site; }));
}

void AlarmEmailQueue::markSite(SiteId site)
{
    // This assigns rather than only setting, so entries of other sites lose any mark they had.
    for (AlarmEmailObj &e : m_entries)
        e.marked = e.site == site;
}

QList<AlarmEmailObj> AlarmEmailQueue::markedOf(SiteId site) const
{
    QList<AlarmEmailObj> result;
    for (const AlarmEmailObj &e : m_entries) {
        if (e.site == site && e.marked)
            result << e;
    }
    return result;
}

void AlarmEmailQueue::siteRemoved(SiteId site)
{
    m_entries.removeIf([site](const AlarmEmailObj &e) { return e.site == site; });
}
