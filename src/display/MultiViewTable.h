#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class Site;

// The rows of the multi-meter view without the window: which rows there are for the sites and
// the display style, their texts, tags and status icons, and what a poll of one channel group
// writes into them. The window mirrors these rows.
class MultiViewTable
{
public:
    enum class Style { SitePerRow, ChannelPerRow };
    // Cells after the name: "Alarm(s)", "Meter Data", "Status Data", "Relay Data".
    enum Cell { AlarmCell, MeterCell, StatusCell, RelayCell, CellCount };

    static inline const QString Black = QStringLiteral("black");
    static inline const QString Green = QStringLiteral("green");
    static inline const QString Yellow = QStringLiteral("yellow");
    static inline const QString Red = QStringLiteral("red");

    struct Row
    {
        QString text;
        // "site:group" for a row that stands for a channel group, "site" for a header or spacer.
        QString tag;
        // Empty for a row without an icon.
        QString icon;
        std::array<QString, CellCount> cells;
    };

    struct SiteEntry
    {
        QString label;
        int expansions = 0;
        // The meter label of every channel, 8 x (expansions + 1) of them.
        QStringList meterLabels;
    };

    // What one channel shows after a poll.
    struct Reading
    {
        float value = 0;
        QString format;
        bool ledOn = false;
        QString onLabel;
        QString offLabel;
        bool raiseOn = false;
        bool lowerOn = false;
        QString alarm;
    };
    using GroupReadings = std::array<Reading, 8>;

    // Widths of the "Meter Data", "Status Data" and "Relay Data" columns in twips.
    static std::array<int, 3> dataColumnTwips(Style style);

    // sites: in the order of the sites window's tabs; a row's site number is its place here.
    void rebuild(Style style, const QList<SiteEntry> &sites);
    Style style() const { return m_style; }
    const QList<Row> &rows() const { return m_rows; }

    // Writes a polled group of site `site` (labelled `siteLabel`) into its rows; returns the rows
    // whose cells or icon changed. Rows that cannot be found (the label changed since the rows
    // were built) stay as they are.
    QList<int> refreshGroup(int site, const QString &siteLabel, int group, const GroupReadings &readings,
                            const QString &groupAlarm);
    // Connecting and disconnecting colour every row of the site that has an icon.
    QList<int> setSiteIcons(int site, const QString &icon);

    // "red" when the alarm text names a critical alarm, else "yellow" for a warning, else "green".
    static QString statusIcon(const QString &alarmText);
    // The reading through the channel's meter format; without a format the plain number.
    static QString meterText(float value, const QString &format);
    static QString relayText(bool raiseOn, bool lowerOn);
    // The descriptions of the alarms in the site's new stack: mode 0 of channel `value`, mode 1
    // of channel group `value`.
    static QString activeAlarmText(const Site &site, int mode, int value);

private:
    int findRow(const QString &tag, const QString &textStart, int from = 0) const;
    bool setRow(int row, const std::array<QString, CellCount> &cells);

    Style m_style = Style::SitePerRow;
    QList<Row> m_rows;
};
