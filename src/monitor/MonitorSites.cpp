#include "MonitorSites.h"

#include "ErrorTrap.h"
#include "Program.h"
#include "ReadingInstruments.h"
#include "RelayOperation.h"
#include "Site.h"

#include <algorithm>

struct MonitorSites::Slot
{
    std::unique_ptr<Site> site;
    // What a script presses goes through the same relay rules as the panel's buttons.
    std::unique_ptr<RelayOperation> relays;
};

MonitorSites::MonitorSites(Program &program, int level, QObject *parent)
    : QObject(parent), m_program(program), m_level(level)
{
    connect(&m_retry, &QTimer::timeout, this, &MonitorSites::retryTick);
}

MonitorSites::~MonitorSites()
{
    m_retry.stop();
    for (const auto &slot : m_sites)
        slot->site->stop();
}

void MonitorSites::add()
{
    const int index = count();
    m_program.resizeSiteTables(index + 1);
    m_program.setSiteDefaults(index);
    auto slot = std::make_unique<Slot>();
    slot->site = std::make_unique<Site>(m_program, index);
    slot->site->setAccessLevel(m_level);
    slot->site->setLoginPrompt(this);
    slot->relays = std::make_unique<RelayOperation>(m_program, *slot->site);
    m_sites.push_back(std::move(slot));
}

void MonitorSites::removeLast()
{
    if (m_sites.empty())
        return;
    std::unique_ptr<Slot> slot = std::move(m_sites.back());
    m_sites.pop_back();
    slot->site->stop();
    m_program.removeSiteData(count());
    // A wait of the site may still be on the stack: it is freed once none is.
    m_retired.retire(std::move(slot->relays));
    m_retired.retire(std::move(slot->site));
}

void MonitorSites::keepConnected(int retryMs)
{
    m_retry.start(retryMs);
    // The first round runs from the event loop, so that the caller's start is over first.
    QTimer::singleShot(0, this, &MonitorSites::retryTick);
}

void MonitorSites::retryTick()
{
    // Connecting waits with the event loop running: the next tick must not start a second round.
    if (m_connecting || m_program.shuttingDown)
        return;
    m_connecting = true;
    for (int i = 0; i < count(); ++i) {
        if (!m_retry.isActive() || m_program.shuttingDown)
            break;
        Site &s = site(i);
        if (m_watched && !m_watched(i))
            continue;
        if (s.stopped() || s.connectionState() != ConnectionState::Disconnected || s.reconnectTimerActive())
            continue;
        ErrorTrap::guard(m_program, [&] { s.Connect(); });
        // A site may have been taken out of use during the wait.
        if (i >= count())
            break;
    }
    m_connecting = false;
}

void MonitorSites::disconnectAll()
{
    m_retry.stop();
    for (int i = 0; i < count(); ++i) {
        Site &s = site(i);
        ErrorTrap::guard(m_program, [&] { s.Disconnect(); });
    }
}

std::vector<ShutdownParticipant *> MonitorSites::participants() const
{
    std::vector<ShutdownParticipant *> all;
    for (const auto &slot : m_sites)
        all.push_back(slot->site.get());
    return all;
}

Site *MonitorSites::alarmSite(SiteId id) const
{
    const auto it = std::find_if(m_sites.begin(), m_sites.end(),
                                 [id](const auto &slot) { return slot->site->id() == id; });
    return it == m_sites.end() ? nullptr : (*it)->site.get();
}

Site *MonitorSites::currentSite() const
{
    return m_sites.empty() ? nullptr : m_sites.front()->site.get();
}

void MonitorSites::logReadings(Site &site)
{
    emit site.logNowRequested();
}

Site &MonitorSites::site(int index) const
{
    return *m_sites.at(size_t(index))->site;
}

std::unique_ptr<ScriptInstruments> MonitorSites::instruments(int index) const
{
    const Slot &slot = *m_sites.at(size_t(index));
    return std::make_unique<ReadingInstruments>(*slot.site, *slot.relays);
}

RelayOperation &MonitorSites::relays(int index) const
{
    return *m_sites.at(size_t(index))->relays;
}
