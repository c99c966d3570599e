#pragma once

#include <QDateTime>
#include <QString>

class Site;

// One software-log entry of a site as its templates make it: the placeholders of each template
// replaced by the site's name, the time and each logged channel's readings with their alarm
// shading and markers.
class LogEntryText
{
public:
    LogEntryText(Site &site, const QDateTime &now);

    // In an HTML log the labels are escaped, so that no label breaks the page.
    QString ProcReplacements(const QString &text, int channel) const;
    // The Log Header that begins a new log file; its channel names are those of the channels
    // each entry carries, in the Data template's layout.
    QString logHeader() const;
    // The Header, the Data of every channel chosen for the log, the Footer, joined.
    QString entry() const;
    // Channels of the unit: 8 per chassis.
    int channelCount() const;
    // The channels of the unit chosen for the log, in order.
    QList<int> loggedChannels() const;

private:
    QString labelText(const QString &label) const;
    QString meterValue(int channel) const;
    QString statusValue(int channel) const;
    QString shaded(const QString &value, const QString &shade, int activeAlarm) const;

    Site &m_site;
    QDateTime m_now;
    bool m_html;
};
