/*
 * Fills a site's software-log templates with current readings. ProcReplacements swaps each
 * placeholder for the site name, the time, or one channel's label, value and status, escaping
 * labels in an HTML log. entry runs it over the Header, each logged channel's Data and the Footer,
 * and logHeader builds the column headings from the Data template. Whether the log is HTML is
 * fixed at construction from the Log Header template.
 */
#include "LogEntryText.h"

#include "AlarmKinds.h"
#include "LogTemplateSets.h"
#include "NumericPicture.h"
#include "SEEPromImage.h"
#include "Site.h"
#include "SiteAlarms.h"
#include "SiteData.h"

LogEntryText::LogEntryText(Site &site, const QDateTime &now)
    : m_site(site), m_now(now),
      m_html(site.record().Logs.SWLogFormat[SiteLogs::LogHeader].contains(QLatin1String("<html>")))
{
}

int LogEntryText::channelCount() const
{
    // Eight channels for each step of CurExpanNum plus one, so 0 gives 8 and 2 gives 24, capped at
    // ChannelCount.
    return qMin(8 * (int(m_site.CurExpanNum()) + 1), int(ChannelCount));
}

QList<int> LogEntryText::loggedChannels() const
{
    const SiteLogs &logs = m_site.record().Logs;
    QList<int> channels;
    for (int c = 0; c < channelCount(); ++c) {
        if (logs.SWChanLogEnable[size_t(c)])
            channels << c;
    }
    return channels;
}

QString LogEntryText::labelText(const QString &label) const
{
    return m_html ? label.toHtmlEscaped() : label;
}

QString LogEntryText::shaded(const QString &value, const QString &shade, int activeAlarm) const
{
    // The alarm marker is appended in every format; only an HTML log with a shade also wraps the
    // value in a coloured block.
    const QString marker = labelText(m_site.alarms().GetAlarmLogSymbol(activeAlarm));
    if (!m_html || shade.isEmpty())
        return value + marker;
    return QStringLiteral("<div style=\"background-color: ") + shade + QStringLiteral("\">") + value + marker +
           QStringLiteral("</div>");
}

QString LogEntryText::meterValue(int c) const
{
    const SitePoller::Channel &ch = m_site.channel(c);
    const QString value = NumericPicture(m_site.record().MeterFormat[size_t(c)]).format(ch.value);
    const int active = ch.meterActiveAlarm;
    // Meter alarm codes 2 to 4 shade red and 5 to 7 yellow; any other code leaves no shade.
    const QString shade = active >= 2 && active <= 4   ? QStringLiteral("Red")
                          : active >= 5 && active <= 7 ? QStringLiteral("Yellow")
                                                       : QString();
    return shaded(value, shade, active);
}

QString LogEntryText::statusValue(int c) const
{
    const SitePoller::Channel &ch = m_site.channel(c);
    const SEEPromImage &see = m_site.data().seeprom;
    const QString value = labelText(ch.ledOn ? see.StatusONLabels[size_t(c)] : see.StatusOFFLabels[size_t(c)]);
    const int active = ch.ledActiveAlarm;
    const QString shade = active == AlarmKinds::StatusCritical  ? QStringLiteral("Red")
                          : active == AlarmKinds::StatusWarning ? QStringLiteral("Yellow")
                                                                : QString();
    return shaded(value, shade, active);
}

QString LogEntryText::ProcReplacements(const QString &text, int c) const
{
    // A channel outside the range falls back to channel 0 for the label placeholders.
    if (c < 0 || c >= ChannelCount)
        c = 0;
    const SEEPromImage &see = m_site.data().seeprom;
    QString out = text;
    out.replace(QLatin1String("%sitename"), labelText(see.SiteLabel));
    out.replace(QLatin1String("%timestamp"), m_now.toString(QStringLiteral("MM/dd/yy HH:mm:ss")));
    out.replace(QLatin1String("%mtrname"), labelText(see.MeterLabels[size_t(c)]));
    // The value is worked out only when its placeholder is present, because doing so formats the
    // reading and looks up the alarm marker.
    if (out.contains(QLatin1String("%mtrvalue")))
        out.replace(QLatin1String("%mtrvalue"), meterValue(c));
    out.replace(QLatin1String("%statname"), labelText(see.StatusLabels[size_t(c)]));
    if (out.contains(QLatin1String("%statvalue")))
        out.replace(QLatin1String("%statvalue"), statusValue(c));
    return out;
}

QString LogEntryText::logHeader() const
{
    const SiteLogs &logs = m_site.record().Logs;
    const QString header = LogTemplateSets::currentLogHeader(logs.SWLogFormat[SiteLogs::LogHeader]);
    QString names = logs.SWLogFormat[SiteLogs::Data];
    // The value placeholders become name placeholders, so each heading sits where its channel's
    // values will sit in every entry.
    names.replace(QLatin1String("%mtrvalue"), QLatin1String("%mtrname"));
    names.replace(QLatin1String("%statvalue"), QLatin1String("%statname"));
    QString columns;
    for (const int c : loggedChannels())
        columns += ProcReplacements(names, c);
    // Each part is replaced on its own: a label is never taken for a placeholder.
    QStringList parts = header.split(LogTemplateSets::ChannelNames);
    // Every piece is filled for channel 0, so a meter or status name placeholder outside the
    // column block shows the first channel.
    for (QString &part : parts)
        part = ProcReplacements(part, 0);
    return parts.join(columns);
}

QString LogEntryText::entry() const
{
    const SiteLogs &logs = m_site.record().Logs;
    // The Header and Footer are filled for channel 0, so any channel placeholder in them shows the
    // first channel.
    QString text = ProcReplacements(logs.SWLogFormat[SiteLogs::Header], 0);
    for (const int c : loggedChannels())
        text += ProcReplacements(logs.SWLogFormat[SiteLogs::Data], c);
    return text + ProcReplacements(logs.SWLogFormat[SiteLogs::Footer], 0);
}
