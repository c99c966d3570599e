/*
 * Builds and updates the rows of the multi-meter view. rebuild lays out the rows of each site in
 * one of two styles and tags each with its site number and, for data rows, its channel group.
 * refreshGroup finds a polled group's rows by tag and label prefix, writes their cells and returns
 * the indices of the rows that changed. setSiteIcons recolours a site's group and channel rows.
 * The static helpers turn readings, relay states and alarm text into cell strings and icon
 * colours.
 */
#include "MultiViewTable.h"

#include "NumericPicture.h"
#include "Site.h"

namespace {
// Site 2, group 1 gives "2:1".
QString groupTag(int site, int group)
{
    return QString::number(site) + QLatin1Char(':') + QString::number(group);
}

QString onOff(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

QString crossOrNought(bool on)
{
    return on ? QStringLiteral("X") : QStringLiteral("O");
}
} // namespace

std::array<int, 3> MultiViewTable::dataColumnTwips(Style style)
{
    // A site-per-row line joins the eight channels' values into each cell, hence the wider
    // columns.
    if (style == Style::SitePerRow)
        return {5360, 2250, 3450};
    return {1250, 1320, 2370};
}

void MultiViewTable::rebuild(Style style, const QList<SiteEntry> &sites)
{
    m_style = style;
    // Every earlier row index becomes invalid here.
    m_rows.clear();
    for (int s = 0; s < sites.size(); ++s) {
        const SiteEntry &site = sites.at(s);
        const QString siteTag = QString::number(s);
        if (style == Style::SitePerRow) {
            // Groups run from 0 to expansions inclusive: one expansion gives "Label:1-8" tagged
            // "s:0" and "Label:9-16" tagged "s:1".
            for (int g = 0; g <= site.expansions; ++g)
                m_rows.append({site.label + QStringLiteral(":%1-%2").arg(8 * g + 1).arg(8 * g + 8), groupTag(s, g), Black, {}});
            continue;
        }
        // The header row carries only the site number as its tag and no icon, so setSiteIcons
        // skips it.
        m_rows.append({site.label + QStringLiteral(":1-%1").arg(8 * site.expansions + 8), siteTag, QString(), {}});
        for (int c = 0; c < 8 * site.expansions + 8; ++c)
            m_rows.append({site.meterLabels.value(c), groupTag(s, c / 8), Black, {}});
        // A blank spacer row closes each site's block; it is tagged like the header but its empty
        // text does not match a header's prefix.
        m_rows.append({QString(), siteTag, QString(), {}});
    }
}

int MultiViewTable::findRow(const QString &tag, const QString &textStart, int from) const
{
    // A negative start is treated as 0; -1 means no match.
    for (int r = std::max(0, from); r < m_rows.size(); ++r) {
        if (m_rows.at(r).tag == tag && m_rows.at(r).text.startsWith(textStart))
            return r;
    }
    return -1;
}

bool MultiViewTable::setRow(int row, const std::array<QString, CellCount> &cells)
{
    // row must be a valid index; it is not checked here.
    Row &r = m_rows[row];
    const QString icon = statusIcon(cells[AlarmCell]);
    // A write that leaves every cell and the icon as they were is not reported.
    const bool changed = r.cells != cells || r.icon != icon;
    r.cells = cells;
    r.icon = icon;
    return changed;
}

QList<int> MultiViewTable::refreshGroup(int site, const QString &siteLabel, int group, const GroupReadings &readings,
                                        const QString &groupAlarm)
{
    QList<int> changed;
    // Rows are found by their site and group and checked against the label, so two sites that
    // share a label, or channels that share a meter label, never write into each other's rows.
    const QString tag = groupTag(site, group);
    if (m_style == Style::SitePerRow) {
        // The trailing dash matters: "Label:1-" cannot match group 2's "Label:17-24".
        const int row = findRow(tag, siteLabel + QStringLiteral(":%1-").arg(8 * group + 1));
        if (row < 0)
            return changed;
        QStringList meters;
        QStringList states;
        QStringList relays;
        for (const Reading &r : readings) {
            meters << meterText(r.value, r.format);
            states << crossOrNought(r.ledOn);
            // Each channel adds two letters, raise then lower, e.g. "XO" for raise on and lower
            // off.
            relays << crossOrNought(r.raiseOn) + crossOrNought(r.lowerOn);
        }
        const QString sep = QStringLiteral(", ");
        if (setRow(row, {groupAlarm, meters.join(sep), states.join(sep), relays.join(sep)}))
            changed << row;
        return changed;
    }
    const int header = findRow(QString::number(site), siteLabel + QStringLiteral(":1-"));
    if (header < 0)
        return changed;
    // An empty prefix matches any text, so this finds the first row of the group after the site's
    // header.
    int row = findRow(tag, QString(), header + 1);
    for (const Reading &r : readings) {
        // The loop stops when the group has fewer rows than readings or the next row belongs to
        // another group.
        if (row < 0 || row >= m_rows.size() || m_rows.at(row).tag != tag)
            break;
        if (setRow(row, {r.alarm, meterText(r.value, r.format), r.ledOn ? r.onLabel : r.offLabel,
                         relayText(r.raiseOn, r.lowerOn)}))
            changed << row;
        ++row;
    }
    return changed;
}

QList<int> MultiViewTable::setSiteIcons(int site, const QString &icon)
{
    QList<int> changed;
    // The colon keeps header and spacer rows out, and stops site 1 from matching site 11's "11:0".
    const QString prefix = QString::number(site) + QLatin1Char(':');
    for (int r = 0; r < m_rows.size(); ++r) {
        Row &row = m_rows[r];
        if (row.tag.startsWith(prefix) && row.icon != icon) {
            row.icon = icon;
            changed << r;
        }
    }
    return changed;
}

QString MultiViewTable::statusIcon(const QString &alarmText)
{
    // Matched without the first letter so "Critical" and "critical" both count.
    if (alarmText.contains(QLatin1String("ritical")))
        return Red;
    // A critical match is checked first, so text naming both a critical alarm and a warning gives
    // red.
    if (alarmText.contains(QLatin1String("arning")))
        return Yellow;
    return Green;
}

QString MultiViewTable::meterText(float value, const QString &format)
{
    // Without a format, QString::number gives its default form, e.g. 12.5 as "12.5".
    if (format.isEmpty())
        return QString::number(double(value));
    return NumericPicture(format).format(double(value));
}

QString MultiViewTable::relayText(bool raiseOn, bool lowerOn)
{
    // For example "Raise: ON Lower: OFF".
    return QStringLiteral("Raise: ") + onOff(raiseOn) + QStringLiteral(" Lower: ") + onOff(lowerOn);
}

QString MultiViewTable::activeAlarmText(const Site &site, int mode, int value)
{
    // Any mode other than 0 asks for the group scope.
    return site.newAlarmStack().describe(mode == 0 ? AlarmStack::Scope::Channel : AlarmStack::Scope::Group, value);
}
