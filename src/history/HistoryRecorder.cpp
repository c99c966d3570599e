#include "HistoryRecorder.h"

#include "Clock.h"
#include "HistoryStore.h"
#include "PollAnswer.h"
#include "Site.h"

HistoryRecorder::HistoryRecorder(HistoryStore &store, const Clock &clock, QObject *parent)
    : QObject(parent), m_store(store), m_clock(clock)
{
}

void HistoryRecorder::follow(Site &site)
{
    connect(&site, &Site::channelsUpdated, this, [this, &site](int group) { recordGroup(site, group); });
}

void HistoryRecorder::recordGroup(const Site &site, int group)
{
    // A web server's page of labels brings no readings.
    if (!m_store.isOpen() || !site.lastPollHeldReadings())
        return;
    QList<HistoryStore::Reading> readings;
    for (int i = 0; i < PollAnswer::ChannelsPerGroup; ++i) {
        const int c = group * PollAnswer::ChannelsPerGroup + i;
        if (c >= SitePoller::ChannelCount)
            break;
        const Site::Channel &ch = site.channel(c);
        // The alarm active now on the dial, else on the lamp; none is stored as the unit's 255.
        const int alarm = ch.meterActiveAlarm != SitePoller::NoAlarm ? ch.meterActiveAlarm : ch.ledActiveAlarm;
        readings.push_back({c, ch.value, ch.ledOn, ch.raiseOn, ch.lowerOn, alarm});
    }
    if (m_store.record(site.siteLabel(), m_clock.now(), site.UnitDateTime(), readings))
        emit recorded(site.siteLabel());
}
