/*
 * Builds the multi-site list window and keeps it in step with the sites' polls. UpdateTable
 * gathers each site's label, expansion count and meter captions, lets MultiViewTable produce the
 * rows, and mirrors them into a QTreeWidget. followSites then subscribes to every site. A polled
 * group comes in through refreshGroup, which reads that site panel's instruments, asks the table
 * which rows changed and writes only the cell texts and icons that differ. m_viewReady gates those
 * updates: it is false while rows are rebuilt and after a close, and showEvent rebuilds when it is
 * false.
 */
#include "frmMultiView.h"

#include "ErrorTrap.h"
#include "LEDs.h"
#include "MeterDial.h"
#include "MultiViewLayout.h"
#include "Relays.h"
#include "Site.h"
#include "SiteDirectory.h"
#include "SitePanel.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

namespace {
// TagRole holds the row's tag, which a double click hands to SelectSiteAndGroup; IconRole
// remembers the key of the icon shown, so setIcon and rowIcon compare keys instead of QIcons.
constexpr int TagRole = Qt::UserRole;
constexpr int IconRole = Qt::UserRole + 1;

// Positions and column widths in this window are given in twips, and each passes through this
// conversion.
int px(int twips)
{
    return Twips::toPixels(twips);
}
} // namespace

frmMultiView::frmMultiView(Program &program, SiteDirectory &sites, StatusImages images, QWidget *parent)
    : QWidget(parent),
      m_program(program),
      m_sites(sites),
      m_images(std::move(images)),
      m_frame(new QGroupBox(QStringLiteral("Display Settings"), this)),
      m_sitePerRow(new QRadioButton(QStringLiteral("Site per row"), m_frame)),
      m_channelPerRow(new QRadioButton(QStringLiteral("Channel per row"), m_frame)),
      m_list(new QTreeWidget(m_frame))
{
    setWindowTitle(QStringLiteral("Multi Meter View"));
    m_sitePerRow->setChecked(true);
    m_sitePerRow->adjustSize();
    m_channelPerRow->adjustSize();
    // Both buttons were sized to their text first, so the second can be placed a fixed gap after
    // the first one's real right edge.
    m_sitePerRow->move(px(240), px(300));
    m_channelPerRow->move(m_sitePerRow->geometry().right() + px(360), px(300));
    m_list->setFont(QFont(QStringLiteral("Verdana")));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Alarm(s)"), QStringLiteral("Meter Data"),
                             QStringLiteral("Status Data"), QStringLiteral("Relay Data")});
    // One icon per colour key is made here from the supplied pictures; setIcon looks them up by
    // key.
    for (const QString &key : {MultiViewTable::Black, MultiViewTable::Green, MultiViewTable::Yellow, MultiViewTable::Red})
        m_icons.insert(key, QIcon(m_images(key)));
    // Only the button that turns on reacts, so a click that switches the pair causes one rebuild,
    // not two.
    connect(m_sitePerRow, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            styleChosen(MultiViewTable::Style::SitePerRow);
    });
    connect(m_channelPerRow, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            styleChosen(MultiViewTable::Style::ChannelPerRow);
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &frmMultiView::itemDoubleClicked);
    // Sizing runs before the first UpdateTable so that m_narrowestSharedColumn is set before
    // layOut clamps the shared columns.
    sizeToContent();
    UpdateTable();
}

void frmMultiView::sizeToContent()
{
    // "Name" and "Alarm(s)" share what the data columns leave; the window opens wide enough for
    // a 16-character site label and a 32-channel alarm entry, and never lets either column get
    // narrower than its header.
    // A site-per-row entry names the site and its channels.
    static const QString usualLabel = QStringLiteral("North Pump House:25-32");
    static const QString usualAlarm = QStringLiteral("Meter 32 Low Critical");
    // The header padding is twice the style's header margin plus a fixed 8 pixels.
    const int padding = 2 * m_list->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    const QFontMetrics header = m_list->header()->fontMetrics();
    // Name and Alarm(s) always get one width in layOut, so the wider of the two header texts sets
    // the floor for both.
    m_narrowestSharedColumn = padding + std::max(header.horizontalAdvance(m_list->headerItem()->text(NameColumn)),
                                                 header.horizontalAdvance(m_list->headerItem()->text(AlarmColumn)));
    const QFontMetrics rows(m_list->font());
    // A row's text sits after its icon, with the item's own margins on both sides.
    const int itemMargins = 4 * m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 16;
    // The icon counts as at least 16 pixels wide even if the view reports a smaller icon size.
    const int usual = itemMargins + std::max(m_list->iconSize().width(), 16)
                      + std::max(rows.horizontalAdvance(usualLabel), rows.horizontalAdvance(usualAlarm));
    int widestData = 0;
    // The data columns differ by style; the window opens wide enough for the wider set, so
    // switching style needs no resize.
    for (const MultiViewTable::Style style : {MultiViewTable::Style::SitePerRow, MultiViewTable::Style::ChannelPerRow}) {
        int columns = 0;
        for (int twips : MultiViewTable::dataColumnTwips(style))
            columns += px(twips);
        widestData = std::max(widestData, columns);
    }
    int width = MultiViewLayout::innerWidthFor(std::max(usual, m_narrowestSharedColumn), widestData);
    // The width is capped at the screen's available width when the widget has a screen; the height
    // always starts at 400.
    if (const QScreen *s = screen())
        width = std::min(width, s->availableGeometry().width());
    resize(width, 400);
}

// Checking the button fires its toggled connection, so a style set here takes the same path
// through styleChosen as a user's click; a button that is already checked emits nothing.
void frmMultiView::setDisplayStyle(MultiViewTable::Style style)
{
    (style == MultiViewTable::Style::SitePerRow ? m_sitePerRow : m_channelPerRow)->setChecked(true);
}

void frmMultiView::styleChosen(MultiViewTable::Style style)
{
    // m_table.style() is the style of the last rebuild, so choosing the style already shown costs
    // nothing.
    if (style == m_table.style())
        return;
    m_changeDisplay = true;
    // Rebuilt at once: with no site polling, the rows would otherwise keep the old style.
    UpdateTable();
}

void frmMultiView::UpdateTable()
{
    // Cleared first so that poll signals arriving while the rows are being replaced are ignored by
    // the followSites handlers.
    m_viewReady = false;
    ErrorTrap::guard(m_program, [&] {
        const MultiViewTable::Style style = m_sitePerRow->isChecked() ? MultiViewTable::Style::SitePerRow
                                                                      : MultiViewTable::Style::ChannelPerRow;
        QList<MultiViewTable::SiteEntry> entries;
        for (int s = 0; s < m_sites.siteCount(); ++s) {
            const SitePanel &panel = m_sites.panel(s);
            MultiViewTable::SiteEntry entry{m_sites.site(s).siteLabel(), panel.CurExpanNum(), {}};
            // A site shows 8 channels plus 8 per expansion: CurExpanNum 0 gives captions for
            // channels 0-7, and 2 gives 0-23.
            for (int c = 0; c < 8 * entry.expansions + 8; ++c)
                entry.meterLabels << panel.MeterObj(c).MeterCaption();
            entries << entry;
        }
        m_table.rebuild(style, entries);
        m_list->clear();
        // Only the three data columns get fixed widths here (MeterColumn + 0..2 covers Meter,
        // Status and Relay); Name and Alarm(s) are sized by layOut.
        const std::array<int, 3> widths = MultiViewTable::dataColumnTwips(style);
        for (int i = 0; i < 3; ++i)
            m_list->setColumnWidth(MeterColumn + i, px(widths[size_t(i)]));
        QList<QTreeWidgetItem *> items;
        for (const MultiViewTable::Row &row : m_table.rows()) {
            // A new item carries only the row's name; its other cells stay empty until a poll of
            // its group reaches writeCells.
            auto *item = new QTreeWidgetItem(QStringList{row.text});
            item->setData(NameColumn, TagRole, row.tag);
            setIcon(item, row.icon);
            items << item;
        }
        m_list->addTopLevelItems(items);
        // Sites are followed again after every rebuild, so a site added or removed since the last
        // one is picked up.
        followSites();
        layOut();
    });
    m_viewReady = true;
    m_changeDisplay = false;
}

void frmMultiView::followSites()
{
    // The old connections are dropped first; without this, each rebuild would add another handler
    // and a poll would reach this window several times.
    for (const QMetaObject::Connection &c : std::as_const(m_siteConnections))
        disconnect(c);
    m_siteConnections.clear();
    m_online.clear();
    for (int s = 0; s < m_sites.siteCount(); ++s) {
        Site *site = &m_sites.site(s);
        // The connection state at rebuild time is what siteStatusChanged compares against, so a
        // status signal that leaves the state unchanged is ignored.
        m_online.insert(site, site->IsConnected());
        // The site's index is looked up on each signal instead of being captured, because its
        // place in the directory can change between rebuilds.
        m_siteConnections << connect(site, &Site::channelsUpdated, this, [this, site](int group) {
            if (m_viewReady)
                refreshGroup(indexOf(site), group);
        });
        m_siteConnections << connect(site, &Site::statusChanged, this, [this, site] { siteStatusChanged(site); });
        // The site's channel count may change with its display; rows follow at the next refresh.
        m_siteConnections << connect(site, &Site::displayRebuildRequested, this, [this] { setChangeDisplay(); });
    }
}

int frmMultiView::indexOf(const Site *site) const
{
    // Linear search by address; -1 means the site is no longer in the directory.
    for (int s = 0; s < m_sites.siteCount(); ++s) {
        if (&m_sites.site(s) == site)
            return s;
    }
    return -1;
}

void frmMultiView::siteStatusChanged(const Site *site)
{
    const bool online = site->IsConnected();
    // QHash::value gives false for a site not in m_online, so an unknown site that reports offline
    // is skipped as unchanged.
    if (m_online.value(site) == online)
        return;
    m_online.insert(site, online);
    const int s = indexOf(site);
    // The new state is remembered even when no rows can be touched, so a later signal is compared
    // against the current state.
    if (s < 0 || !m_viewReady)
        return;
    // setSiteIcons returns the rows the change touched: Green when the site is online, Black when
    // it is offline.
    for (int r : m_table.setSiteIcons(s, online ? MultiViewTable::Green : MultiViewTable::Black)) {
        if (QTreeWidgetItem *item = m_list->topLevelItem(r))
            setIcon(item, m_table.rows().at(r).icon);
    }
}

void frmMultiView::refreshGroup(int site, int group)
{
    // A pending rebuild runs first, so the readings land in rows of the current style and the
    // current channel count.
    if (m_changeDisplay)
        UpdateTable();
    if (site < 0 || site >= m_sites.siteCount())
        return;
    const Site &unit = m_sites.site(site);
    const SitePanel &panel = m_sites.panel(site);
    // Groups run from 0 to CurExpanNum; with 2 expansions, groups 0, 1 and 2 are valid and group 3
    // is dropped.
    if (group < 0 || group > panel.CurExpanNum())
        return;
    MultiViewTable::GroupReadings readings;
    for (int j = 0; j < 8; ++j) {
        // Channel numbers are absolute across groups: group 1, j = 3 reads channel 11.
        const int c = 8 * group + j;
        const MeterDial &meter = panel.MeterObj(c);
        const LEDs &led = panel.LEDObj(c);
        const Relays &relays = panel.RelayObj(c);
        // Each channel's reading also carries its own alarm text; the group's alarm text comes
        // from the same function and is passed separately below.
        readings[size_t(j)] = {meter.MeterValue(),
                               meter.MeterFormat(),
                               led.LEDStatus(),
                               led.ONLabel(),
                               led.OFFLabel(),
                               relays.RelayRaiseState(),
                               relays.RelayLowerState(),
                               MultiViewTable::activeAlarmText(unit, 0, c)};
    }
    // The table returns the indices of the rows this group feeds, and only those are rewritten.
    writeCells(m_table.refreshGroup(site, unit.siteLabel(), group, readings,
                                   MultiViewTable::activeAlarmText(unit, 1, group)));
}

void frmMultiView::writeCells(const QList<int> &rows)
{
    for (int r : rows) {
        QTreeWidgetItem *item = m_list->topLevelItem(r);
        if (!item)
            continue;
        const MultiViewTable::Row &row = m_table.rows().at(r);
        for (int cell = 0; cell < MultiViewTable::CellCount; ++cell) {
            // Cells run from AlarmColumn across CellCount columns; a text equal to what is already
            // shown is left alone, so m_cellWrites counts only real changes.
            if (item->text(AlarmColumn + cell) != row.cells[size_t(cell)]) {
                item->setText(AlarmColumn + cell, row.cells[size_t(cell)]);
                ++m_cellWrites;
            }
        }
        // The icon is derived from the Alarm(s) text, so it is updated after that cell has been
        // written.
        UpdateStatusColor(r);
    }
}

void frmMultiView::UpdateStatusColor(int row)
{
    if (QTreeWidgetItem *item = m_list->topLevelItem(row))
        setIcon(item, MultiViewTable::statusIcon(item->text(AlarmColumn)));
}

void frmMultiView::setIcon(QTreeWidgetItem *item, const QString &key)
{
    // Setting the same key again is skipped, so repeated polls with no change write nothing and
    // leave the counter as it is.
    if (item->data(NameColumn, IconRole).toString() == key)
        return;
    item->setData(NameColumn, IconRole, key);
    // An empty key clears the icon; icon changes count toward m_cellWrites just as text changes
    // do.
    item->setIcon(NameColumn, key.isEmpty() ? QIcon() : m_icons.value(key));
    ++m_cellWrites;
}

QString frmMultiView::rowIcon(int row) const
{
    const QTreeWidgetItem *item = m_list->topLevelItem(row);
    return item ? item->data(NameColumn, IconRole).toString() : QString();
}

void frmMultiView::itemDoubleClicked()
{
    QWidget *main = window();
    // When this view sits inside another window that is minimised, that window is restored first
    // so the selected site can be seen.
    if (main != this && main->isMinimized())
        main->showNormal();
    // The selection follows the list's current item, which the double click has just made current.
    if (const QTreeWidgetItem *item = m_list->currentItem())
        m_sites.SelectSiteAndGroup(item->data(NameColumn, TagRole).toString());
}

void frmMultiView::resizeEvent(QResizeEvent *)
{
    layOut();
}

void frmMultiView::layOut()
{
    // Skipped while minimised; the resize that comes with restoring the window lays it out again.
    if (isMinimized())
        return;
    int dataWidth = 0;
    // The fixed data width is read back from the columns themselves, so it always matches the
    // style last applied.
    for (int col = MeterColumn; col <= RelayColumn; ++col)
        dataWidth += m_list->columnWidth(col);
    // QRect::bottom is inclusive, hence the +1 to get the first free row under the options.
    const int optionsBottom = m_sitePerRow->geometry().bottom() + 1;
    const MultiViewLayout l = MultiViewLayout::compute(contentsRect().size(), optionsBottom, dataWidth);
    m_frame->setGeometry(l.frame);
    m_list->setGeometry(l.list);
    // Both shared columns take the same width and never go below the header floor from
    // sizeToContent.
    const int shared = std::max(l.nameColumnWidth, m_narrowestSharedColumn);
    m_list->setColumnWidth(NameColumn, shared);
    m_list->setColumnWidth(AlarmColumn, shared);
}

void frmMultiView::showEvent(QShowEvent *event)
{
    // Opened again after a close: the sites may have changed meanwhile.
    if (!m_viewReady)
        UpdateTable();
    QWidget::showEvent(event);
}

void frmMultiView::closeEvent(QCloseEvent *event)
{
    // The site connections remain, but their handlers now do nothing, and the next showEvent
    // rebuilds the rows from the sites as they are then.
    m_viewReady = false;
    QWidget::closeEvent(event);
}
