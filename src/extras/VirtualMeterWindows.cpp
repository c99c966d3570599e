/*
 * Each site has ten guarded meter window slots, and all sites share one definitions window.
 * CreateVMDLG fills a slot and wires the window's close and double click to DestroyVMFRM and
 * showDefinitions. DestroyVMFRM empties the slot before closing, so the window's closing signal
 * finds nothing left to close. Slots are keyed by the Site's address and dropped when that Site is
 * destroyed. The lambdas look up the site's current index through indexOf rather than keeping the
 * index they were made with.
 */
#include "VirtualMeterWindows.h"

#include "AccessLevels.h"
#include "MeterDial.h"
#include "Program.h"
#include "Site.h"
#include "SiteDirectory.h"
#include "SiteRecord.h"
#include "VirtualMeterRules.h"
#include "frmMeterVM.h"
#include "frmVM.h"

VirtualMeterWindows::VirtualMeterWindows(Program &program, SiteDirectory &sites, const ScriptSites &scriptSites,
                                         std::function<int()> userLevel, QWidget *windowParent)
    : m_program(program), m_sites(sites), m_scriptSites(scriptSites), m_userLevel(std::move(userLevel)),
      m_windowParent(windowParent)
{
}

VirtualMeterWindows::~VirtualMeterWindows()
{
    // Slots emptied by windows that closed hold null, and deleting a null pointer does nothing.
    delete m_definitions;
    for (Slots &windows : m_windows)
        for (QPointer<frmMeterVM> &w : windows)
            delete w;
}

int VirtualMeterWindows::indexOf(const Site &site) const
{
    // This is a linear scan by address, giving -1 when the site is not in the directory.
    for (int i = 0; i < m_sites.siteCount(); ++i)
        if (&m_sites.site(i) == &site)
            return i;
    return -1;
}

VirtualMeterWindows::Slots &VirtualMeterWindows::slotsOf(Site &site)
{
    // The destroyed hook is made only when a site first gets its slots, so each site is hooked
    // once however often slotsOf is called.
    if (!m_windows.contains(&site)) {
        // A site that leaves takes its virtual meters with it.
        connect(&site, &QObject::destroyed, this, [this, key = &site] {
            // This deletes the windows still open for the vanished site, then drops its entry; the
            // key is only compared as an address and never dereferenced.
            for (QPointer<frmMeterVM> &w : m_windows[key])
                delete w;
            m_windows.remove(key);
        });
    }
    return m_windows[&site];
}

frmMeterVM *VirtualMeterWindows::window(int siteIndex, int index) const
{
    if (siteIndex < 0 || siteIndex >= m_sites.siteCount() || index < 0 || index >= VirtualMeterRules::Count)
        return nullptr;
    // Unlike slotsOf, this lookup never creates an entry: a site without slots simply has no
    // windows.
    const auto found = m_windows.constFind(&m_sites.site(siteIndex));
    return found == m_windows.constEnd() ? nullptr : found->at(size_t(index)).data();
}

void VirtualMeterWindows::CreateVMDLG(int siteIndex, int index, const QRect &rect)
{
    if (siteIndex < 0 || siteIndex >= m_sites.siteCount() || index < 0 || index >= VirtualMeterRules::Count)
        return;
    SiteRecord &record = m_program.siteData(siteIndex).record;
    const auto i = size_t(index);
    if (!record.VM.Enabled[i])
        return;
    // Drawing is unpaused while the window is built and filled, and the earlier state is restored
    // at the end; the early returns above leave it untouched.
    const bool paused = m_program.DrawingPaused;
    m_program.DrawingPaused = false;
    Site &site = m_sites.site(siteIndex);
    QPointer<frmMeterVM> &slot = slotsOf(site)[i];
    // Signals are connected only when a new window is made; refreshing an existing window keeps
    // its connections.
    if (!slot) {
        slot = new frmMeterVM(m_program, m_scriptSites, siteIndex, index, m_windowParent);
        // The site is held by QPointer, so a close that arrives after the site is gone does
        // nothing.
        connect(slot, &frmMeterVM::closing, this, [this, s = QPointer<Site>(&site)](int vm) {
            if (s)
                DestroyVMFRM(indexOf(*s), vm);
        });
        connect(slot, &frmMeterVM::editRequested, this, [this, s = QPointer<Site>(&site)](int vm) {
            // The user level is read at the moment of the double click, not when the window was
            // made.
            if (s && AccessLevels::isAdministrator(m_userLevel()))
                showDefinitions(indexOf(*s), vm);
        });
    }
    // The scale is repaired before it is read, so the dial never gets a minimum that is not below
    // the maximum; the record is corrected too.
    VirtualMeterRules::repairScale(record, index);
    const float minimum = record.VM.MinScale[i];
    const float maximum = record.VM.MaxScale[i];
    // Monitored, no alarm enabled: the bands only frame the scale.
    slot->MeterObj().setAllFields(record.VM.Label[i], record.VM.UnitLabel[i], 0, 0, 0, minimum, maximum, minimum,
                                  maximum, minimum / 2, maximum / 2, 0, false, false, QString(), 128);
    // The formula is set before enabling: setMeterFunc test-runs it and records whether it works,
    // which setMeterEnabled then needs in order to start the timer.
    slot->setMeterFunc(record.VM.Function[i]);
    slot->setMeterEnabled(record.VM.Enabled[i]);
    // An empty rect, the default, leaves the window's size and place as they are.
    if (rect.width() > 0)
        slot->setGeometry(rect);
    slot->show();
    m_program.DrawingPaused = paused;
}

void VirtualMeterWindows::DestroyVMFRM(int siteIndex, int index)
{
    if (siteIndex < 0 || siteIndex >= m_sites.siteCount() || index < 0 || index >= VirtualMeterRules::Count)
        return;
    QPointer<frmMeterVM> &slot = slotsOf(m_sites.site(siteIndex))[size_t(index)];
    // The slot is emptied before close() because closing emits the signal that calls back into
    // this method. On that second pass the slot is empty, so the window is not closed twice.
    frmMeterVM *closing = slot;
    slot.clear();
    // The definition is disabled even when the user only closed the window, so the workspace does
    // not reopen it.
    m_program.siteData(siteIndex).record.VM.Enabled[size_t(index)] = false;
    // Only a definitions window showing this same site has its tick cleared.
    if (m_definitions && &m_definitions->site() == &m_sites.site(siteIndex))
        m_definitions->untick(index);
    // closing is null when the meter had no window; the call then only disables the definition and
    // clears the tick.
    if (closing && closing->isVisible())
        closing->close();
}

frmVM &VirtualMeterWindows::showDefinitions(int siteIndex, int row)
{
    Site &site = m_sites.site(siteIndex);
    // Only one definitions window exists. A window for another site is closed first, which runs
    // its closeEvent and stores any pending edits, and is then deleted.
    if (m_definitions && &m_definitions->site() != &site) {
        m_definitions->close();
        delete m_definitions;
    }
    if (!m_definitions) {
        m_definitions = new frmVM(m_program, *this, site, m_windowParent);
        // WA_DeleteOnClose destroys the window on Close; the QPointer then reads null, and the
        // next call builds a new one.
        m_definitions->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A row of -1 selects nothing, because selectRow ignores it.
    m_definitions->selectRow(row);
    m_definitions->show();
    m_definitions->raise();
    m_definitions->activateWindow();
    return *m_definitions;
}

void VirtualMeterWindows::closeFor(const Site &leaving)
{
    if (!m_definitions || &m_definitions->site() != &leaving)
        return;
    // The window is hidden and deleted later rather than closed. close() would run frmVM's
    // closeEvent, which writes its pending edits into the leaving site's record.
    m_definitions->hide();
    m_definitions->deleteLater();
    // The pointer is cleared at once, so showDefinitions builds a fresh window instead of reusing
    // this one before deletion.
    m_definitions.clear();
}

std::optional<QRect> VirtualMeterWindows::windowRect(int siteIndex, int index) const
{
    // This gives nullopt for indexes out of range as well as for meters with no window, both via
    // window().
    const frmMeterVM *w = window(siteIndex, index);
    if (!w)
        return std::nullopt;
    return w->geometry();
}

frmVM *VirtualMeterWindows::definitionsWindow() const
{
    return m_definitions;
}
