/*
 * Drives the alarm viewer for the current site. refresh asks the connected site to read its new
 * and saved stacks, and the center's viewerNewStack and viewerSavedStack signals bring the results
 * back into m_new and m_saved. ProcessAlarms asks the site to move or remove alarms, sets the
 * center's busy flag until a stack arrives, and drops the matching alarm list entries through the
 * center. The center is told when the viewer opens and closes; the destructor clears both flags so
 * that a destroyed viewer leaves neither set.
 */
#include "AlarmViewer.h"

#include "AccessLevels.h"
#include "AlarmCenter.h"
#include "Clock.h"
#include "Site.h"
#include "SiteData.h"
#include "SiteAlarms.h"

AlarmViewer::AlarmViewer(AlarmCenter &center, AlarmSites &sites, const Clock &clock, QObject *parent)
    : QObject(parent), m_center(center), m_sites(sites), m_clock(clock)
{
    connect(&m_center, &AlarmCenter::viewerNewStack, this, [this](SiteId site) { displayStack(site, true); });
    connect(&m_center, &AlarmCenter::viewerSavedStack, this, [this](SiteId site) { displayStack(site, false); });
    connect(&m_center, &AlarmCenter::viewerRefreshRequested, this, &AlarmViewer::refresh);
}

AlarmViewer::~AlarmViewer()
{
    m_center.setViewerOpen(false);
    m_center.setViewerBusy(false);
}

QString AlarmViewer::now() const
{
    return m_clock.now().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
}

void AlarmViewer::open(int userLevel)
{
    m_mayChange = userLevel >= AccessLevels::Controller && userLevel != AccessLevels::NotLoggedIn;
    m_center.setViewerOpen(true);
    refresh();
}

void AlarmViewer::close()
{
    m_center.setViewerOpen(false);
    m_center.setViewerBusy(false);
}

void AlarmViewer::refresh()
{
    Site *site = m_sites.currentSite();
    // m_site remembers which site was read; displayStack drops stacks of any other site.
    m_site = site ? site->id() : SiteId::None;
    const bool connected = site && site->IsConnected();
    m_info = QStringLiteral("Alarms as of ") + (connected ? now() : QStringLiteral("[Not Connected]"));
    if (connected) {
        m_caption = QStringLiteral("Alarm Viewer [") + site->data().seeprom.SiteLabel + QLatin1Char(']');
        // Emitted before the reads so the caption shows at once; the stacks arrive later through
        // the center's signals.
        emit changed();
        site->Alarm_ReadNewStack(SiteAlarms::Reader::Viewer);
        site->Alarm_ReadSavedStack();
        return;
    }
    m_caption = QStringLiteral("Alarm Viewer [Not Connected]");
    emit changed();
}

void AlarmViewer::displayStack(SiteId site, bool isNew)
{
    // Stacks that arrive while the viewer is closed, or that belong to another site than the last
    // refreshed, are dropped.
    if (!m_center.viewerOpen() || site != m_site)
        return;
    Site *s = m_sites.alarmSite(site);
    if (!s)
        return;
    (isNew ? m_new : m_saved) = isNew ? s->alarms().newStack() : s->alarms().savedStack();
    // A stack arriving ends the busy state that ProcessAlarms set.
    m_center.setViewerBusy(false);
    UpdateAlarms();
}

void AlarmViewer::UpdateAlarms()
{
    m_info = QStringLiteral("Alarms as of ") + now();
    if (Site *s = m_sites.alarmSite(m_site))
        m_caption = QStringLiteral("Alarm Viewer [") + s->data().seeprom.SiteLabel + QLatin1Char(']');
    // Only the new stack's entries that carry alarm numbers pass them on to the center.
    for (const AlarmEntry &entry : m_new.entries) {
        if (!entry.alarmNumbers.isEmpty())
            m_center.setAlarmNumbers(m_site, entry);
    }
    emit changed();
}

void AlarmViewer::ProcessAlarms(int mode, int selectedRow)
{
    Site *site = m_sites.alarmSite(m_site);
    if (!site || !m_mayChange)
        return;
    m_center.setViewerBusy(true);
    if (mode == SaveAll || mode == RemoveAll) {
        if (mode == SaveAll)
            site->Alarm_SaveNewStackALL();
        else
            site->Alarm_RemStackALL();
        // Kind 0 clears all of the site's alarm list entries after the whole stack is saved or
        // removed.
        m_center.RemAlarmEmailObj(m_site, 0, 0);
    } else {
        const AlarmStack &stack = mode == RemoveSelectedSaved ? m_saved : m_new;
        // With no count, an empty stack or a row outside the list there is nothing to send, so
        // busy is cleared again before returning.
        if (stack.count == 0 || stack.isEmpty() || selectedRow < 0 || selectedRow >= stack.entries.size()) {
            m_center.setViewerBusy(false);
            return;
        }
        const AlarmEntry entry = stack.entries.at(selectedRow);
        m_info = QStringLiteral("Moving/Removing... ") + entry.description;
        emit changed();
        // The unit's index counts from the other end of the stack: with count 10 and numbers
        // "4,3", the index is 10 - 4 = 6. A first number above the count gives a negative index,
        // and nothing is sent.
        const int index = stack.count - entry.alarmNumbers.section(QLatin1Char(','), 0, 0).toInt();
        if (index >= 0) {
            if (mode == SaveSelected)
                site->Alarm_MovNew2SaveStack(index);
            else if (mode == RemoveSelectedNew)
                site->Alarm_RemNewStack(index);
            else
                site->Alarm_RemSaveStack(index);
        }
        // An entry that stands for several alarms (with a comma) keeps its alarm list entry, and
        // removal from the saved stack never touches the list.
        if (mode != RemoveSelectedSaved && !entry.alarmNumbers.contains(QLatin1Char(',')))
            m_center.RemAlarmEmailObj(m_site, entry.kind, entry.channel);
    }
    m_info = QStringLiteral("Alarms as of ") + now();
    emit changed();
}
