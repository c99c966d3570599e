/*
 * Keeps one guarded pointer per channel slot for a site panel's meter windows. CreateMeterDLG
 * either brings an existing window back into view or, when asked, builds one through create(),
 * which copies the panel's relay enables and restrictions, connects the window's closing to
 * DestroyDlgFRM and fills its sparkline from the history store. A new window takes a saved twip
 * rectangle when one is given, else placeBesidePanel sizes it from the panel's instruments. A slot
 * becomes null once its window is destroyed, because the slots are QPointers.
 */
#include "MeterWindows.h"

#include "ErrorTrap.h"
#include "Program.h"
#include "Relays.h"
#include "Site.h"
#include "SitePanel.h"
#include "Twips.h"
#include "LEDs.h"
#include "MeterDial.h"
#include "MeterWindowLayout.h"
#include "Clock.h"
#include "HistoryStore.h"
#include "Sparkline.h"
#include "frmMeter.h"

#include <QScopeGuard>
#include <QScreen>
#include <algorithm>

namespace {
int px(int twips)
{
    return Twips::toPixels(twips);
}
} // namespace

MeterWindows::MeterWindows(Program &program, SitePanel &panel, RelayOperation &relayOps)
    : QObject(&panel), m_program(program), m_panel(panel), m_relayOps(relayOps)
{
}

frmMeter *MeterWindows::window(int c) const
{
    // Any index outside the 32 slots gives null, so callers test one result for both "bad channel"
    // and "no window".
    if (c < 0 || c >= Slots)
        return nullptr;
    return m_windows[size_t(c)].data();
}

void MeterWindows::CreateMeterDLG(int cIndex, bool createIfAbsent, int rLeft, int rTop, int rWidth, int rHeight)
{
    // The panel's channel count bounds the index: with one expansion the limit is 8 * 1 + 7 = 15,
    // so channels 0 to 15 pass and 16 returns without doing anything.
    if (cIndex < 0 || cIndex > 8 * m_panel.CurExpanNum() + 7)
        return;
    ErrorTrap::guard(m_program, [&] {
        if (frmMeter *w = window(cIndex)) {
            QPoint pos = w->pos();
            // Only a negative coordinate is replaced: a window at (-5, 100) moves to (px(rLeft),
            // 100), and with the default rLeft of 0 it lands at the left edge.
            if (pos.x() < 0)
                pos.setX(px(rLeft));
            if (pos.y() < 0)
                pos.setY(px(rTop));
            w->move(pos);
            w->show();
            w->raise();
            w->activateWindow();
            return;
        }
        if (!createIfAbsent)
            return;
        // A window made while drawing is paused would start blank.
        const bool paused = m_program.DrawingPaused;
        // The guard restores the caller's flag on every way out of the lambda, including a throw
        // from create().
        const auto restore = qScopeGuard([&] { m_program.DrawingPaused = paused; });
        m_program.DrawingPaused = false;
        // Counted before create(), so the new window never counts itself and the first one opened
        // gets cascade 0.
        const int cascade = openWindows();
        create(cIndex);
        frmMeter *w = window(cIndex);
        // Only rWidth marks a saved rectangle; rHeight is used as given.
        if (rWidth != 0) {
            w->move(px(rLeft), px(rTop));
            w->resize(px(rWidth), px(rHeight));
        } else {
            placeBesidePanel(*w, cIndex, cascade);
        }
        w->show();
    });
}

int MeterWindows::openWindows() const
{
    // Slots whose window is gone or hidden are not counted.
    return int(std::count_if(m_windows.begin(), m_windows.end(), [](const QPointer<frmMeter> &w) { return w && w->isVisible(); }));
}

void MeterWindows::placeBesidePanel(frmMeter &w, int cIndex, int cascade)
{
    w.resize(MeterWindowLayout::innerSizeFor(m_panel.MeterObj(cIndex).size(), m_panel.LEDObj(cIndex).size(),
                                             m_panel.RelayObj(cIndex).size()));
    const QRect panel(m_panel.mapToGlobal(QPoint(0, 0)), m_panel.size());
    const QScreen *screen = m_panel.screen();
    // Without a screen, the area allowed is just the window's own size at the origin.
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), w.size());
    w.move(MeterWindowLayout::defaultPosition(w.size(), panel, available, cascade));
}

void MeterWindows::create(int cIndex)
{
    // The panel is the parent, so the window goes with the panel if it was not closed before.
    auto *w = new frmMeter(m_program, m_relayOps, &m_panel);
    // The slot is filled first, so window(cIndex) already returns this window during the rest of
    // the setup.
    m_windows[size_t(cIndex)] = w;
    w->ChannelIndex = cIndex;
    w->ParentSiteName = m_panel.site().siteLabel();
    w->ParentSiteIndex = m_panel.site().SiteIndex();
    const Relays &from = m_panel.RelayObj(cIndex);
    Relays &to = w->RelayObj();
    // The enables read back the panel buttons' enabled state, which already includes any
    // restriction; a restriction that then differs re-applies enabling with its negation.
    to.setRelayRaiseEnable(from.RelayRaiseEnable());
    to.setRelayLowerEnable(from.RelayLowerEnable());
    to.setRelayRaiseSWRestrict(from.RelayRaiseSWRestrict());
    to.setRelayLowerSWRestrict(from.RelayLowerSWRestrict());
    to.setRelayRaiseHWRestrict(from.RelayRaiseHWRestrict());
    to.setRelayLowerHWRestrict(from.RelayLowerHWRestrict());
    connect(w, &frmMeter::closing, this, &MeterWindows::DestroyDlgFRM);
    connect(w, &frmMeter::trendRequested, &m_panel, &SitePanel::trendRequested);
    seedSparkline(*w, cIndex);
    m_panel.UpdateKorvoGUI(cIndex);
}

void MeterWindows::seedSparkline(frmMeter &w, int cIndex)
{
    const HistoryStore *store = m_panel.historyStore();
    // Without a store the sparkline starts empty.
    if (!store)
        return;
    const QDateTime now = m_program.clock().now();
    Sparkline &line = w.SparklineObj();
    // The window of time is the series' span back from now: with a span of 300000 ms, that is the
    // last five minutes.
    const QDateTime from = now.addMSecs(-line.series().spanMs());
    for (const HistoryStore::Row &row :
         store->readings(m_panel.site().siteLabel(), cIndex, from, now.addMSecs(1), int(SparklineSeries::MaxSamples)))
        line.add(row.time.toMSecsSinceEpoch(), row.reading.value);
}

void MeterWindows::DestroyDlgFRM(int cIndex)
{
    frmMeter *w = window(cIndex);
    // An unknown index or an already empty slot returns at once.
    if (!w)
        return;
    m_windows[size_t(cIndex)] = nullptr;
    // Closing again from here finds the slot empty; the window goes once its events are done.
    w->close();
    // The deletion is deferred because this can run from the window's own closing signal.
    w->deleteLater();
}

void MeterWindows::DestroyAllDLGs()
{
    // Empty slots return early in DestroyDlgFRM, so the loop is harmless for channels that have no
    // window.
    for (int c = 0; c < Slots; ++c)
        DestroyDlgFRM(c);
}
