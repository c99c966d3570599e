/*
 * Builds and drives the panel for one site: a tab bar with a page of eight channels per tab, each
 * channel having a meter dial, a relay pair and a status lamp, plus an info strip with the unit
 * clock, temperature and silence indicators. Site signals feed applyStatus, applyChannels and
 * applyAlarms, which write through instrumentsOf so that an open meter window gets the same values
 * as the panel. Channel widgets live in flat arrays indexed by channel, tab t holding channels 8t
 * to 8t+7, and only the current tab's page is visible and laid out. Tabs are added or removed as
 * the site's expansion count changes, with m_building holding off tab switching and layout while
 * that runs.
 */
#include "SitePanel.h"

#include "AccessLevels.h"
#include "Clock.h"
#include "Dialogs.h"
#include "EEPromImage.h"
#include "InstrumentVisibility.h"
#include "LEDs.h"
#include "MeterDial.h"
#include "MeterWindows.h"
#include "Program.h"
#include "RelayOperation.h"
#include "Relays.h"
#include "SEEPromImage.h"
#include "Site.h"
#include "SiteFrame.h"
#include "SitePanelLayout.h"
#include "SiteRecord.h"
#include "SiteToolTips.h"
#include "Sparkline.h"
#include "UnitKind.h"
#include "frmMeter.h"
#include "modWait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>

namespace {
// Height handed to SitePanelLayout::compute for the logo area.
constexpr int LogoHeight = 40;
const QString RemovedCaption = QStringLiteral("Removed");

// Caption of tab t, counting channels from one: t = 1 gives "Channels 9-16".
QString tabCaptionFor(int t)
{
    return QStringLiteral("Channels %1-%2").arg(8 * t + 1).arg(8 * t + 8);
}

QLabel *arialLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(QFont(QStringLiteral("Arial"), 10));
    return label;
}

// Draws the logo at the given size. expandedTo keeps the pixmap at least 1x1, so an empty size
// still gives a paintable pixmap. The text is half the height but never under 8 px, e.g. 20 px for
// a 40 px logo.
QPixmap logoPicture(QSize size)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 140), 2));
    p.setBrush(QColor(230, 238, 255));
    p.drawRoundedRect(pm.rect().adjusted(1, 1, -2, -2), 8, 8);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(std::max(8, pm.height() / 2));
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("KORVO"));
    return pm;
}
} // namespace

// Widgets of one channel tab. All of them, and the tab's channel instruments, are children of
// frame, so deleting the frame deletes the rest.
struct SitePanel::Tab
{
    SiteFrame *frame = nullptr;
    QLabel *picVQ = nullptr;
    QLabel *lblAccess = nullptr;
    QLabel *lblConnect = nullptr;
    QLabel *lblConnectType = nullptr;
    QPushButton *cmdConnect = nullptr;
    QPushButton *cmdLogNow = nullptr;
};

// The initialiser list passes *m_relayOps to MeterWindows, which relies on m_relayOps being
// declared before m_meterWindows in the header. The tab signals are connected only after tab 0
// exists, and SelectChannelsTab(0) then lays tab 0 out explicitly.
SitePanel::SitePanel(Program &program, Site &site, QWidget *parent)
    : QWidget(parent),
      m_program(program),
      m_site(site),
      m_relayOps(new RelayOperation(program, site, this)),
      m_meterWindows(new MeterWindows(program, *this, *m_relayOps)),
      m_tabs(new QTabBar(this))
{
    setMouseTracking(true);
    m_tabs->setMouseTracking(true);
    m_tabs->setExpanding(false);
    m_tabs->installEventFilter(this);
    // Room for the base tab and every expansion tab, four in all.
    m_tabPages.reserve(MaxExpansions + 1);
    buildTab(0);
    m_shownTabs = 1;
    buildInfoStrip();
    connect(m_tabs, &QTabBar::tabBarClicked, this, &SitePanel::tabClicked);
    connect(m_tabs, &QTabBar::currentChanged, this, &SitePanel::tabClicked);
    connect(&m_site, &Site::statusChanged, this, &SitePanel::applyStatus);
    connect(&m_site, &Site::channelsUpdated, this, &SitePanel::applyChannels);
    connect(&m_site, &Site::alarmStateChanged, this, &SitePanel::applyAlarms);
    // A rebuild request always runs the whole-site rebuild, whatever value it carries.
    connect(&m_site, &Site::displayRebuildRequested, this, [this](int) { UpdateKorvoGUI(255); });
    connect(m_relayOps, &RelayOperation::restrictionsChanged, this, &SitePanel::applyRestrictions);
    // Every meterWindowRequested, from a double-click or the channel menu, opens the window,
    // creating it when absent.
    connect(this, &SitePanel::meterWindowRequested, this, [this](int c) { CreateMeterDLG(c, true); });
    // Starts every channel in the offline look with values cleared. Since m_wasOnline starts
    // false, applyStatus changes this only once the site reports a connection.
    SetGUIControls(false, false);
    SelectChannelsTab(0);
    applyStatus();
}

SitePanel::~SitePanel() = default;

// Creates the three instruments of channel c on a tab page and stores them at index c of the flat
// arrays, which hold 32 entries for the four possible tabs. Right-clicks open the channel menu at
// the editor page matching the instrument. Double-clicks go through meterWindowRequested, and
// relay presses and releases go to RelayOperation with the channel number.
void SitePanel::buildChannel(int c, QWidget *frame)
{
    auto *meter = new MeterDial(m_program, frame);
    auto *relays = new Relays(m_program, frame);
    auto *led = new LEDs(m_program, frame);
    const QString number = QStringLiteral(" ") + QString::number(c + 1);
    meter->setMeterCaption(QStringLiteral("Meter") + number);
    relays->setRelayCaption(QStringLiteral("Relay") + number);
    led->setLEDCaption(QStringLiteral("Status") + number);
    led->setONLabel(QStringLiteral("ON"));
    led->setOFFLabel(QStringLiteral("OFF"));
    // Meters start without drawing; tabClicked turns drawing on only for the current tab's
    // channels.
    meter->setDrawEnable(false);
    m_meters[size_t(c)] = meter;
    m_relays[size_t(c)] = relays;
    m_leds[size_t(c)] = led;

    connect(meter, &MeterDial::RightClick, this, [this, c] { showChannelMenu(c, ChannelsTelemetry); });
    connect(led, &LEDs::RightClick, this, [this, c] { showChannelMenu(c, ChannelsStatusAlarms); });
    connect(relays, &Relays::RightClick, this, [this, c] { showChannelMenu(c, ChannelsRelays); });
    connect(meter, &MeterDial::DoubleClick, this, [this, c] { emit meterWindowRequested(c); });
    connect(led, &LEDs::DoubleClick, this, [this, c] { emit meterWindowRequested(c); });
    connect(relays, &Relays::DoubleClick, this, [this, c] { emit meterWindowRequested(c); });
    connect(relays, &Relays::MouseDown, this,
            [this, c](int button, int shift, int latchState) { m_relayOps->press(c, button, shift, latchState); });
    connect(relays, &Relays::MouseUp, this, [this, c](int button) { m_relayOps->release(c, button); });
}

// Builds the page for tab t and its eight channels, 8t to 8t+7. The page replaces the entry
// already at index t, or else is appended, so tabs must be built in order. Only tab 0 gets its
// channel caption here; later tabs read "Loading..." until addExt renames them after building.
void SitePanel::buildTab(int t)
{
    Tab tab;
    tab.frame = new SiteFrame(m_program, this);
    tab.frame->setMouseTracking(true);
    tab.frame->installEventFilter(this);
    tab.picVQ = new QLabel(tab.frame);
    tab.picVQ->setScaledContents(true);
    // Uses the stored access caption, so a tab built after login shows the current user label.
    tab.lblAccess = arialLabel(m_accessCaption, tab.frame);
    tab.lblConnect = arialLabel(QStringLiteral("Connection status: Not Connected"), tab.frame);
    tab.lblConnectType = arialLabel(QStringLiteral("Com 1 (38400 BR)"), tab.frame);
    // Filtered so that a left click on the connection type opens the communications page of the
    // site editor.
    tab.lblConnectType->installEventFilter(this);
    tab.cmdConnect = new QPushButton(QStringLiteral("Connect"), tab.frame);
    tab.cmdLogNow = new QPushButton(QStringLiteral("Log Now"), tab.frame);
    tab.cmdLogNow->setEnabled(false);
    tab.cmdLogNow->setToolTip(QStringLiteral("Take a software log entry now."));
    // The single button toggles: it disconnects a connected site and connects one that is not.
    connect(tab.cmdConnect, &QPushButton::clicked, this, [this] {
        if (m_site.IsConnected())
            m_site.Disconnect();
        else
            m_site.Connect();
    });
    connect(tab.cmdLogNow, &QPushButton::clicked, this, &SitePanel::logNowClicked);
    for (int j = 0; j < 8; ++j)
        buildChannel(8 * t + j, tab.frame);
    if (t < int(m_tabPages.size()))
        m_tabPages[size_t(t)] = tab;
    else
        m_tabPages.push_back(tab);
    m_tabs->addTab(t == 0 ? tabCaptionFor(0) : QStringLiteral("Loading..."));
}

// Builds the strip at the top right with the temperature, silence indicator and unit clock. Only
// m_lblTemperature[0], drawn grey, goes into the row layout. m_lblTemperature[1] is a loose child
// that placeInfoStrip lays over it as the front text, and it alone carries the tooltip and the
// click filter. Temperature and silence start hidden.
void SitePanel::buildInfoStrip()
{
    m_picInfo = new QWidget(this);
    m_picInfo->setMouseTracking(true);
    m_picInfo->installEventFilter(this);
    auto *row = new QHBoxLayout(m_picInfo);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QFont lcd(QStringLiteral("LCD"), 14);
    lcd.setBold(true);
    m_lblTemperature[0] = new QLabel(QStringLiteral("N/A"), m_picInfo);
    m_lblTemperature[0]->setFont(lcd);
    m_lblTemperature[0]->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192)"));
    m_lblTemperature[1] = new QLabel(QStringLiteral("N/A"), m_picInfo);
    m_lblTemperature[1]->setFont(lcd);
    m_lblTemperature[1]->setToolTip(QStringLiteral("Onboard temperature sensor. Click for settings."));
    m_lblTemperature[1]->installEventFilter(this);
    m_fraSilState = new QWidget(m_picInfo);
    auto *sil = new QHBoxLayout(m_fraSilState);
    sil->setContentsMargins(0, 0, 0, 0);
    m_silState = new QLabel(m_fraSilState);
    m_silState->setFixedSize(15, 15);
    m_lblSilState = new QLabel(QStringLiteral("Silence Detected"), m_fraSilState);
    QFont silFont(QStringLiteral("Arial"), 9);
    silFont.setBold(true);
    m_lblSilState->setFont(silFont);
    m_lblSilState->installEventFilter(this);
    // Grey dot until the unit reports a silence state.
    showSilenceColour(QColor(192, 192, 192));
    sil->addWidget(m_silState);
    sil->addWidget(m_lblSilState);
    m_lblKorvoTime = new QLabel(QStringLiteral("Korvo's Date/Time: Not Connected"), m_picInfo);
    QFont timeFont(QStringLiteral("Tahoma"), 9);
    timeFont.setBold(true);
    m_lblKorvoTime->setFont(timeFont);
    m_lblKorvoTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblKorvoTime->setToolTip(QStringLiteral("Korvo's internal clock.  Click for settings."));
    m_lblKorvoTime->installEventFilter(this);
    row->addWidget(m_lblTemperature[0]);
    row->addWidget(m_fraSilState);
    row->addWidget(m_lblKorvoTime);
    for (QLabel *label : m_lblTemperature)
        label->hide();
    m_fraSilState->hide();
}

// Builds tabs one at a time until there are count expansion tabs or MaxExpansions is reached. For
// example, with only tab 0 and count 2, tabs 1 and 2 are built and renamed "Channels 9-16" and
// "Channels 17-24". After any removal in this run it shows a restart message and builds nothing.
// While processEvents runs between tabs, m_building keeps tabClicked and layOut off the half-built
// page.
bool SitePanel::addExt(int count)
{
    if (m_removedOnce) {
        m_program.dialogs().message(QStringLiteral("Please restart ") + QString::fromLatin1(Program::Title)
                                        + QStringLiteral(" for changes to take effect."),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        return false;
    }
    m_building = true;
    // The events run between tabs, so this counts as a wait: nothing retired is freed under it.
    const modWait::NestedWait counted;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_site.pauseTimers();
    const bool online = m_site.IsConnected();
    while (CurExpanNum() < count && CurExpanNum() < MaxExpansions) {
        // m_shownTabs rises only after the page and its channels exist, since tabClicked and
        // shownChannels use it to index the arrays.
        const int b = m_shownTabs;
        buildTab(b);
        m_shownTabs = b + 1;
        QCoreApplication::processEvents();
        m_tabs->setTabText(b, tabCaptionFor(b));
    }
    m_building = false;
    m_site.resumePolling();
    QGuiApplication::restoreOverrideCursor();
    // Reapplies the look to every channel, new ones included, keeping current values, with the
    // online state read before building.
    SetGUIControls(online, true);
    applyStatus();
    // Lays out the current tab now that m_building is clear; layouts skipped during building are
    // not replayed.
    tabClicked(currentTab());
    return true;
}

// Removes tabs from the last one down, leaving tabs 0 to count, that is count expansion tabs; tab
// 0 is never removed. For example, with four tabs and count 1, tabs 3 and 2 go. Each tab is first
// disabled and captioned, and its channels' meter windows are destroyed and array slots cleared.
// Its frame is then deleted, taking its channel widgets and labels with it.
void SitePanel::removeExt(int count)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_site.pauseTimers();
    m_building = true;
    // As when adding tabs: the events run between them.
    const modWait::NestedWait counted;
    for (int t = m_shownTabs - 1; t > count && t > 0; --t) {
        m_tabs->setTabEnabled(t, false);
        m_tabs->setTabText(t, RemovedCaption);
        for (int c = 8 * t + 7; c >= 8 * t; --c) {
            DestroyDlgFRM(c);
            m_meters[size_t(c)] = nullptr;
            m_relays[size_t(c)] = nullptr;
            m_leds[size_t(c)] = nullptr;
        }
        delete m_tabPages[size_t(t)].frame;
        // pop_back removes the right entry only because the loop runs from the last tab down.
        m_tabPages.pop_back();
        // removeTab may change the current index; the m_building guard keeps tabClicked from
        // acting on it until the loop ends.
        m_tabs->removeTab(t);
        m_shownTabs = t;
        // Set once any tab goes, so addExt refuses to rebuild until a restart.
        m_removedOnce = true;
        QCoreApplication::processEvents();
    }
    m_building = false;
    QGuiApplication::restoreOverrideCursor();
    m_site.resumePolling();
    tabClicked(currentTab());
}

int SitePanel::tabCount() const
{
    return m_tabs->count();
}

QString SitePanel::tabCaption(int t) const
{
    return m_tabs->tabText(t);
}

// QTabBar reports -1 when it has no current tab; that is clamped to tab 0 so callers can index
// m_tabPages.
int SitePanel::currentTab() const
{
    return std::max(0, m_tabs->currentIndex());
}

// tabClicked is also called directly, because setCurrentIndex sends currentChanged only when the
// index actually changes.
void SitePanel::SelectChannelsTab(int t)
{
    m_tabs->setCurrentIndex(t);
    tabClicked(t);
}

// Shows tab t's page: only its meters draw, e.g. t = 1 enables channels 8 to 15, and every other
// page is hidden. It is ignored during building and for indices outside the built tabs, which also
// covers a -1 index. The info strip is raised again because it sits over the top of the pages.
void SitePanel::tabClicked(int t)
{
    if (m_building || t < 0 || t >= m_shownTabs)
        return;
    for (int c = 0; c < shownChannels(); ++c)
        m_meters[size_t(c)]->setDrawEnable(c / 8 == t);
    for (int i = 0; i < m_shownTabs; ++i)
        m_tabPages[size_t(i)].frame->setVisible(i == t);
    m_tabPages[size_t(t)].frame->raise();
    m_picInfo->raise();
    layOut();
}

void SitePanel::resizeEvent(QResizeEvent *)
{
    layOut();
}

// Places the tab bar, the info strip and the current page, then positions the page's labels,
// buttons, logo and eight channels from SitePanelLayout::compute for the page size. It is skipped
// while drawing is paused or tabs are being built. Hidden pages are not laid out; tabClicked calls
// this whenever the shown page changes.
void SitePanel::layOut()
{
    if (m_program.DrawingPaused || m_building)
        return;
    const int t = currentTab();
    m_tabs->setGeometry(0, 0, width(), m_tabs->sizeHint().height());
    placeInfoStrip();
    // The page starts one pixel up, so its grey top line covers the tab bar's bottom row.
    const int top = m_tabs->height() - 1;
    Tab &tab = m_tabPages[size_t(t)];
    tab.frame->setGeometry(0, top, width(), std::max(0, height() - top));
    const SitePanelLayout l = SitePanelLayout::compute(tab.frame->size(), LogoHeight);
    tab.frame->setBoxes(l.boxes);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(l.fontPoints);
    int y = l.labelsOrigin.y();
    for (QLabel *label : {tab.lblAccess, tab.lblConnect, tab.lblConnectType}) {
        label->setFont(font);
        label->adjustSize();
        label->move(l.labelsOrigin.x(), y);
        // Labels stack with a one-pixel gap, each as tall as its text at the layout's font size.
        y += label->height() + 1;
    }
    // Buttons move down when the labels run past their place: if the layout puts them at 100 and
    // the labels end at 110, both move down to 114.
    const int buttonTop = std::max(l.connectButton.top(), y + 4);
    tab.cmdConnect->setFont(font);
    tab.cmdLogNow->setFont(font);
    tab.cmdConnect->setGeometry(l.connectButton.translated(0, buttonTop - l.connectButton.top()));
    tab.cmdLogNow->setGeometry(l.logNowButton.translated(0, buttonTop - l.logNowButton.top()));
    tab.picVQ->setGeometry(l.logo);
    // The logo is redrawn at the logo rectangle's size on every layout, so it scales with the
    // page.
    tab.picVQ->setPixmap(logoPicture(l.logo.size()));
    for (int j = 0; j < 8; ++j) {
        const int c = 8 * t + j;
        m_relays[size_t(c)]->setGeometry(l.relays[size_t(j)]);
        m_meters[size_t(c)]->setGeometry(l.meters[size_t(j)]);
        m_leds[size_t(c)]->setGeometry(l.leds[size_t(j)]);
    }
    tab.frame->update();
}

// Onboard temperature exists on one unit kind only at PCB revision 1, and on the LM6 kind at any
// revision.
bool SitePanel::hasTemperature() const
{
    const int hwid = m_site.GetHWID();
    return (UnitKind::isKorvo(hwid) && m_site.GetPCBRev() == 1) || UnitKind::isLM6(hwid);
}

bool SitePanel::silenceShown() const
{
    return !m_fraSilState->isHidden();
}

// Sets every shown channel's visibility and online look on the panel and any open meter window;
// with online and retain both false, values and alarms are cleared too. Temperature labels change
// visibility only when the site record turns the sensor on, and otherwise keep their state. The
// silence indicator shows only on one unit kind at revision 1 with it enabled, and then starts
// grey with "Not Connected".
void SitePanel::SetGUIControls(bool online, bool retain)
{
    const int hwid = m_site.GetHWID();
    for (int c = 0; c < shownChannels(); ++c) {
        for (const Instruments &in : instrumentsOf(c))
            setChannelLook(c, in, online, retain);
    }
    const SiteRecord &rec = m_site.record();
    if (rec.onBoardTemperatureOn) {
        for (QLabel *label : m_lblTemperature)
            label->setVisible(hasTemperature());
    }
    if (UnitKind::isKorvo(hwid)) {
        const bool sil = m_site.GetPCBRev() == 1 && rec.onBoardSilOn;
        m_fraSilState->setVisible(sil);
        if (sil) {
            showSilenceColour(QColor(176, 176, 176));
            m_lblSilState->setText(QStringLiteral("Not Connected"));
        }
    }
    // Temperature text resets to N/A until applyStatus brings a reading.
    if (hasTemperature() && rec.onBoardTemperatureOn) {
        for (QLabel *label : m_lblTemperature)
            label->setText(QStringLiteral("N/A "));
    }
    layOut();
}

// Which parts of a channel show depends only on the hardware id and channel number. When neither
// online nor retaining, states and alarms are cleared with DrawingPaused set, which
// SiteFrame::paintEvent and layOut both honour. The meter value is set after the flag is lowered
// again.
void SitePanel::setChannelLook(int c, const Instruments &in, bool online, bool retain)
{
    const int hwid = m_site.GetHWID();
    in.relays->setVisible(InstrumentVisibility::relayControlShown(hwid, c));
    in.relays->setRelayRaiseVisible(InstrumentVisibility::raiseButtonShown(hwid, c));
    in.led->setVisible(InstrumentVisibility::statusShown(hwid, c));
    if (!online && !retain) {
        m_program.DrawingPaused = true;
        in.relays->setRelayRaiseState(false);
        in.relays->setRelayLowerState(false);
        in.led->setLEDStatus(false);
        in.led->setLedActiveAlarm(Site::NoAlarm);
        in.led->setLedTriggerAlarm(Site::NoAlarm);
        in.meter->setMtrActiveAlarm(Site::NoAlarm);
        in.meter->setMtrTriggerAlarm(Site::NoAlarm);
        m_program.DrawingPaused = false;
        in.meter->setMeterValue(0);
    }
    in.meter->setOnline(online);
    in.led->setOnline(online);
    in.relays->setOnline(online);
}

// Gives the panel set and, if the channel's meter window is open, the window's set. WindowOnly
// leaves out the panel, so with no window open the result is empty.
QVarLengthArray<SitePanel::Instruments, 2> SitePanel::instrumentsOf(int c, Sets sets) const
{
    QVarLengthArray<Instruments, 2> all;
    if (sets == Sets::PanelAndWindow)
        all.append({m_meters[size_t(c)], m_relays[size_t(c)], m_leds[size_t(c)]});
    if (frmMeter *w = dlgMeterObj(c))
        all.append({&w->MeterObj(), &w->RelayObj(), &w->LEDObj()});
    return all;
}

// Copies the channel's configuration from the unit's EEPROM image, the site's SEEPROM image and
// the site record into each selected set. Latching labels and flags are written only for latching
// relays: every channel on the LM6 kind, and channels 6 and 7 of each group of eight on the other
// kind.
void SitePanel::fillChannel(int c, Sets sets)
{
    const size_t i = size_t(c);
    const EEPromImage &ee = m_site.eeprom();
    const SEEPromImage &see = m_program.siteData(m_site.SiteIndex()).seeprom;
    const SiteRecord &rec = m_site.record();
    const int group = c / 8;
    const int hwid = m_site.GetHWID();
    const bool latching = UnitKind::isLM6(hwid) || (UnitKind::isKorvo(hwid) && c % 8 >= 6);
    for (const Instruments &in : instrumentsOf(c, sets)) {
        in.meter->setAllFields(see.MeterLabels[i], see.MeterUnitLabels[i], ee.MeterUnitIndex[i], ee.MeterMode[i],
                               ee.MeterMultChannel[i], see.MeterMinScale[i], see.MeterMaxScale[i], ee.LowAlarmC[i],
                               ee.HighAlarmC[i], ee.LowAlarmNC[i], ee.HighAlarmNC[i], rec.AlarmDisplay.InMeters[i],
                               rec.AlarmDisplay.FlashC[i], rec.AlarmDisplay.FlashNC[i], rec.MeterFormat[i],
                               ee.ChannelAlarm[i]);
        Relays *relays = in.relays;
        relays->setRelayCaption(see.RelayControlLabels[i]);
        relays->setRelayLowerCaption(see.LowerRelayLabels[i]);
        relays->setRelayRaiseCaption(see.RaiseRelayLabels[i]);
        // Each group of eight has one byte of tied flags, one bit per channel: channel 10 is group
        // 1, bit 2, mask 4.
        relays->setRelaysTied(ee.TiedRelayEnabled[size_t(group)] & (1 << (c % 8)));
        if (latching) {
            relays->setLatchedRelayRaiseONLabel(see.LatchedRelayRaiseONLabels[i]);
            relays->setLatchedRelayRaiseOFFLabel(see.LatchedRelayRaiseOFFLabels[i]);
            relays->setLatchedRelayLowerONLabel(see.LatchedRelayLowerONLabels[i]);
            relays->setLatchedRelayLowerOFFLabel(see.LatchedRelayLowerOFFLabels[i]);
            relays->setRelayLatchLower(ee.LatchedRelayEnabledLower[i]);
            relays->setRelayLatchRaise(ee.LatchedRelayEnabledRaise[i]);
        }
        LEDs *led = in.led;
        led->setLEDCaption(see.StatusLabels[i]);
        led->setONLabel(see.StatusONLabels[i]);
        led->setOFFLabel(see.StatusOFFLabels[i]);
        // One byte holds both lamp colours, the high nibble for ON and the low one for OFF, so
        // 0x2A gives ON 2 and OFF 10.
        led->setONColor(see.StatusColors[i] >> 4);
        led->setOFFColor(see.StatusColors[i] & 15);
        // Any non-zero status alarm level is passed as 1.
        led->setLEDAlarms(ee.ChannelAlarm[i], ee.StatusAlarmLvl[i] ? 1 : 0, rec.AlarmDisplay.FlashC[i],
                          rec.AlarmDisplay.FlashNC[i]);
    }
    // An open window also takes its title from the site label and meter label. It copies the
    // panel's current alarm states, which the panel set already holds.
    if (frmMeter *w = dlgMeterObj(c)) {
        w->setWindowTitle(m_site.siteLabel() + QStringLiteral(" (") + see.MeterLabels[i] + QStringLiteral(")"));
        w->MeterObj().setMtrTriggerAlarm(m_meters[i]->mtrTriggerAlarm());
        w->MeterObj().setMtrActiveAlarm(m_meters[i]->mtrActiveAlarm());
        w->LEDObj().setLedTriggerAlarm(m_leds[i]->ledTriggerAlarm());
        w->LEDObj().setLedActiveAlarm(m_leds[i]->ledActiveAlarm());
    }
}

// Refreshes only open meter windows. Configuration comes first, then the panel's online state,
// then the current reading, lamp and relay states copied from the panel's instruments.
void SitePanel::fillMeterWindows()
{
    for (int c = 0; c < shownChannels(); ++c) {
        if (!dlgMeterObj(c))
            continue;
        fillChannel(c, Sets::WindowOnly);
        const size_t i = size_t(c);
        for (const Instruments &in : instrumentsOf(c, Sets::WindowOnly)) {
            setChannelLook(c, in, m_meters[i]->online(), true);
            // The window shows what the panel shows now; the polls keep both in step.
            in.meter->setMeterValue(m_meters[i]->MeterValue());
            in.led->setLEDStatus(m_leds[i]->LEDStatus());
            in.relays->setRelayRaiseState(m_relays[i]->RelayRaiseState());
            in.relays->setRelayLowerState(m_relays[i]->RelayLowerState());
        }
    }
}

// Any value other than 255 refreshes only the open meter windows. For 255, the tab count is first
// matched to the site's expansion count, and the rebuild stops if addExt refuses. Every shown
// channel then gets configuration, tooltips and relay restrictions, followed by all live values
// and status, and the site caption is sent with a trailing space.
void SitePanel::UpdateKorvoGUI(int cIndex)
{
    if (cIndex != 255) {
        fillMeterWindows();
        return;
    }
    const int wanted = m_site.CurExpanNum();
    if (CurExpanNum() < wanted) {
        if (!addExt(wanted))
            return;
    } else if (CurExpanNum() > wanted) {
        removeExt(wanted);
    }
    m_site.SetConnectionParams();
    for (int c = 0; c < shownChannels(); ++c) {
        fillChannel(c, Sets::PanelAndWindow);
        UpdateToolTips(c);
        applyRestrictions(c);
    }
    applyChannels(255);
    applyStatus();
    emit siteCaptionChanged(m_site.siteLabel() + QStringLiteral(" "));
}

// Channels outside the built tabs are ignored, since their array slots are empty.
void SitePanel::UpdateToolTips(int c)
{
    if (c < 0 || c >= shownChannels())
        return;
    const SiteToolTips tips = SiteToolTips::build(m_site.eeprom(), m_program.siteData(m_site.SiteIndex()).seeprom,
                                                  m_site.GetHWID(), c);
    // Tooltip text and flags are built from both configuration images for this hardware and
    // channel; only the panel's meter and lamp get them.
    m_meters[size_t(c)]->DisplayInfo(tips.meterFlags, tips.autoFix, tips.meterText);
    m_leds[size_t(c)]->DisplayInfo(tips.statusFlags, tips.autoFix, tips.statusText);
}

void SitePanel::UpdateUserLabel(const QString &caption)
{
    // Kept for the channel tabs that are built later, as expansion chassis are found.
    m_accessCaption = caption;
    // Only built tabs are updated; later ones read m_accessCaption when they are built.
    for (int t = 0; t < m_shownTabs; ++t) {
        m_tabPages[size_t(t)].lblAccess->setText(caption);
        m_tabPages[size_t(t)].lblAccess->adjustSize();
    }
}

// Software and hardware restrictions of the raise and lower relays go to the panel and any open
// window; out-of-range channels are ignored.
void SitePanel::applyRestrictions(int c)
{
    if (c < 0 || c >= shownChannels())
        return;
    const RelayOperation::Restrictions &r = m_relayOps->restrictions(c);
    for (const Instruments &in : instrumentsOf(c)) {
        in.relays->setRelayRaiseSWRestrict(r.swRaise);
        in.relays->setRelayLowerSWRestrict(r.swLower);
        in.relays->setRelayRaiseHWRestrict(r.hwRaise);
        in.relays->setRelayLowerHWRestrict(r.hwLower);
    }
}

// Writes live readings, lamp and relay states and alarms for one group of eight, or for all groups
// with 255: group 2 covers channels 16 to 23. A meter window's sparkline gets a point, stamped in
// milliseconds from the program clock, only when the last poll held readings.
void SitePanel::applyChannels(int group)
{
    if (!m_site.IsConnected())
        return; // an offline panel keeps its offline look until the next connection
    for (int c = 0; c < shownChannels(); ++c) {
        if (group != 255 && c / 8 != group)
            continue;
        const Site::Channel &ch = m_site.channel(c);
        for (const Instruments &in : instrumentsOf(c)) {
            in.meter->setMeterValue(float(ch.value));
            in.led->setLEDStatus(ch.ledOn);
            in.relays->setRelayRaiseState(ch.raiseOn);
            in.relays->setRelayLowerState(ch.lowerOn);
            showAlarms(in, c);
        }
        if (frmMeter *w = dlgMeterObj(c); w && m_site.lastPollHeldReadings())
            w->SparklineObj().add(m_program.clock().now().toMSecsSinceEpoch(), ch.value);
    }
}

// Works like applyChannels but sets alarms only, and does nothing while the site is offline.
void SitePanel::applyAlarms(int group)
{
    if (!m_site.IsConnected())
        return;
    for (int c = 0; c < shownChannels(); ++c) {
        if (group != 255 && c / 8 != group)
            continue;
        for (const Instruments &in : instrumentsOf(c))
            showAlarms(in, c);
    }
}

void SitePanel::showAlarms(const Instruments &in, int c)
{
    const Site::Channel &ch = m_site.channel(c);
    in.meter->setMtrTriggerAlarm(ch.meterAlarmTrigger);
    in.meter->setMtrActiveAlarm(ch.meterActiveAlarm);
    in.led->setLedTriggerAlarm(ch.ledAlarmTrigger);
    in.led->setLedActiveAlarm(ch.ledActiveAlarm);
}

// SetGUIControls runs only when the connection state flips, and the record decides whether values
// are kept on disconnect; on connect, live values follow at once. Every tab's labels and buttons
// are refreshed each time. An empty connection-type or temperature text keeps the text already
// shown, and a missing silence value leaves the dot and its text as they are. Otherwise red means
// silence and green means none.
void SitePanel::applyStatus()
{
    const bool online = m_site.IsConnected();
    if (online != m_wasOnline) {
        m_wasOnline = online;
        SetGUIControls(online, m_site.record().RetainDataOnDiscon);
        if (online)
            applyChannels(255);
    }
    for (int t = 0; t < m_shownTabs; ++t) {
        Tab &tab = m_tabPages[size_t(t)];
        tab.lblConnect->setText(m_site.connectLabel());
        tab.lblConnect->adjustSize();
        if (!m_site.connectTypeLabel().isEmpty()) {
            tab.lblConnectType->setText(m_site.connectTypeLabel());
            tab.lblConnectType->adjustSize();
        }
        tab.cmdConnect->setText(m_site.connectButtonCaption());
        tab.cmdConnect->setEnabled(m_site.connectButtonEnabled());
        tab.cmdLogNow->setEnabled(m_site.logNowEnabled());
    }
    m_lblKorvoTime->setText(m_site.unitTimeLabel());
    if (!m_site.temperatureLabel().isEmpty()) {
        for (QLabel *label : m_lblTemperature)
            label->setText(m_site.temperatureLabel());
    }
    if (const std::optional<bool> silence = m_site.silence()) {
        showSilenceColour(*silence ? QColor(255, 0, 0) : QColor(0, 255, 0));
        m_lblSilState->setText(m_site.silenceText());
    }
    placeInfoStrip();
}

// Draws a 15x15 filled circle to fit the fixed-size label; the rectangle is trimmed by one pixel
// so the edge stays inside the pixmap. The colour is kept for silenceColour.
void SitePanel::showSilenceColour(const QColor &colour)
{
    m_silColour = colour;
    QPixmap pm(15, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(pm.rect().adjusted(0, 0, -1, -1));
    m_silState->setPixmap(pm);
}

// Puts the strip at the top right, 4 px from the edge, over the tab bar row.
void SitePanel::placeInfoStrip()
{
    m_picInfo->adjustSize();
    m_picInfo->move(width() - m_picInfo->width() - 4, 0);
    // The front text sits two pixels up and left of its grey twin, which serves as its shadow.
    m_lblTemperature[1]->setGeometry(m_lblTemperature[0]->geometry().translated(-2, -2));
    // Raised so the front text is drawn above its twin.
    m_lblTemperature[1]->raise();
}

// Only administrators reach the editor; the check is made when the request happens, not when the
// menu is built.
void SitePanel::requestEditor(int mainTab, int subTab, int channel)
{
    if (!AccessLevels::isAdministrator(m_site.accessLevel()))
        return;
    emit editorRequested(mainTab, subTab, channel);
}

void SitePanel::showChannelMenu(int channel, int editorPage)
{
    // A popup, not a nested event loop: the panel may go while the menu is open.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("channelMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *configure = menu->addAction(QStringLiteral("Configure..."));
    // Disabled for non-administrators; requestEditor checks again when the action is triggered.
    configure->setEnabled(AccessLevels::isAdministrator(m_site.accessLevel()));
    connect(configure, &QAction::triggered, this,
            [this, channel, editorPage] { requestEditor(EditorChannels, editorPage, channel); });
    connect(menu->addAction(QStringLiteral("Meter Window")), &QAction::triggered, this,
            [this, channel] { emit meterWindowRequested(channel); });
    connect(menu->addAction(QStringLiteral("Trend...")), &QAction::triggered, this,
            [this, channel] { emit trendRequested(channel); });
    menu->popup(QCursor::pos());
}

// Hover look: blue for a link, otherwise the application's button text colour.
void SitePanel::setLinkLook(QLabel *label, bool link)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, link ? QColor(Qt::blue) : QApplication::palette().color(QPalette::ButtonText));
    label->setPalette(pal);
}

// Moving over the panel itself clears the hover look of all three info labels.
void SitePanel::mouseMoveEvent(QMouseEvent *event)
{
    for (QLabel *label : {m_lblKorvoTime, m_lblSilState, m_lblTemperature[1]})
        setLinkLook(label, false);
    QWidget::mouseMoveEvent(event);
}

// Watches the tab pages, the tab bar, the info strip and the clickable labels. A mouse move over
// any of them highlights only the watched label, so moving onto a page clears all three. A
// left-button release opens an editor page: the clock goes to time and date, silence or
// temperature to the other site settings, and any tab's connection type to communications. Events
// always pass on to the base filter.
bool SitePanel::eventFilter(QObject *watched, QEvent *event)
{
    const bool infoLabel = watched == m_lblKorvoTime || watched == m_lblSilState || watched == m_lblTemperature[1];
    if (event->type() == QEvent::MouseMove) {
        for (QLabel *label : {m_lblKorvoTime, m_lblSilState, m_lblTemperature[1]})
            setLinkLook(label, label == watched);
    } else if (event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_lblKorvoTime)
            requestEditor(EditorSite, SiteTimeDate, 0);
        else if (infoLabel)
            requestEditor(EditorSite, SiteOther, 0);
        for (const Tab &tab : m_tabPages) {
            if (watched == tab.lblConnectType)
                requestEditor(EditorSite, SiteComm, 0);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Null when the channel's meter window is not open.
frmMeter *SitePanel::dlgMeterObj(int c) const
{
    return m_meterWindows->window(c);
}

void SitePanel::CreateMeterDLG(int cIndex, bool createIfAbsent, int rLeft, int rTop, int rWidth, int rHeight)
{
    m_meterWindows->CreateMeterDLG(cIndex, createIfAbsent, rLeft, rTop, rWidth, rHeight);
}

void SitePanel::DestroyDlgFRM(int cIndex)
{
    m_meterWindows->DestroyDlgFRM(cIndex);
}

void SitePanel::DestroyAllDLGs()
{
    m_meterWindows->DestroyAllDLGs();
}

// at() throws std::out_of_range for channel numbers outside 0 to 31.
MeterDial &SitePanel::MeterObj(int c) const
{
    return *m_meters.at(size_t(c));
}

Relays &SitePanel::RelayObj(int c) const
{
    return *m_relays.at(size_t(c));
}

LEDs &SitePanel::LEDObj(int c) const
{
    return *m_leds.at(size_t(c));
}

// Also bounds-checked: at() throws for a tab that is not built.
const QLabel &SitePanel::accessLabel(int t) const
{
    return *m_tabPages.at(size_t(t)).lblAccess;
}

const QLabel &SitePanel::connectLabel(int t) const
{
    return *m_tabPages.at(size_t(t)).lblConnect;
}

const QLabel &SitePanel::connectTypeLabel(int t) const
{
    return *m_tabPages.at(size_t(t)).lblConnectType;
}

const QPushButton &SitePanel::connectButton(int t) const
{
    return *m_tabPages.at(size_t(t)).cmdConnect;
}

const QPushButton &SitePanel::logNowButton(int t) const
{
    return *m_tabPages.at(size_t(t)).cmdLogNow;
}
