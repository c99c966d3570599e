#pragma once

#include "SiteId.h"

#include <QList>
#include <QString>

// Which entry of the alarm list: a site, a channel and a kind.
struct AlarmKey
{
    SiteId site = SiteId::None;
    int channel = 0;
    int kind = 0;

    // "site-channel-kind", the first column of the alarm window, with the site's place as it is now.
    QString label(int sitePosition) const;
    friend bool operator==(const AlarmKey &, const AlarmKey &) = default;
};

// One entry of the program's alarm list: an alarm of one kind on one channel of one site (or the
// loss of a site's line), with where its e-mails stand.
struct AlarmEmailObj
{
    // A channel of this number or above marks the entry of a lost connection.
    static constexpr int DisconnectChannel = 33;
    // What GetAlarmEmailObj answers when it finds nothing.
    static constexpr int NoChannel = 255;
    // The minute counter stops here instead of overflowing on a list left alone for weeks.
    static constexpr int MaxMinutes = 32767;

    SiteId site = SiteId::None;
    int channel = 0; // 0-based
    int kind = 0;
    QString alarmNumbers; // the unit's numbers of the alarm, "5,4"
    QString subject;
    QString body;
    int minutes = 0;    // dispatch ticks counted (before the start: towards the delay)
    int sent = 0;       // recipient slots processed
    int recipients = 0; // recipient slots of the channel
    bool started = false;
    bool marked = false;

    bool isDisconnect() const { return channel >= DisconnectChannel; }
    bool sameAlarm(SiteId s, int c, int k) const { return site == s && channel == c && kind == k; }
    AlarmKey key() const { return AlarmKey{site, channel, kind}; }
    // How many of the unit's alarms the entry stands for.
    int alarmCount() const;
};

// The program's one list of alarms, in the order they came, one entry per site, channel and kind.
class AlarmEmailQueue
{
public:
    bool isEmpty() const { return m_entries.isEmpty(); }
    int size() const { return int(m_entries.size()); }
    const QList<AlarmEmailObj> &entries() const { return m_entries; }
    AlarmEmailObj &operator[](int i) { return m_entries[i]; }
    const AlarmEmailObj *find(const AlarmKey &key) const;

    void AddAlarmEmailObj(const AlarmEmailObj &entry);
    // A copy of the entry, or one whose channel is NoChannel.
    AlarmEmailObj GetAlarmEmailObj(SiteId site, int channel, int kind) const;
    // Replaces the entry of the same site, channel and kind; false when there is none.
    bool UpdateAlarmEmailObj(const AlarmEmailObj &entry);
    // A channel of DisconnectChannel or above removes every site's disconnect entry; otherwise
    // kind 0 removes all the site's entries and any other kind the one of that channel and kind.
    void RemAlarmEmailObj(SiteId site, int kind, int channel);

    // The site's entry of a lost connection goes; other sites' stay. False when it had none.
    bool removeDisconnectOf(SiteId site);
    int countForSite(SiteId site) const;
    // Marks the site's entries (and only those) for removal by a refresh of its stack.
    void markSite(SiteId site);
    // The entries of the site still marked, in list order.
    QList<AlarmEmailObj> markedOf(SiteId site) const;
    // A site left the program: its entries go.
    void siteRemoved(SiteId site);

private:
    QList<AlarmEmailObj> m_entries;
};
