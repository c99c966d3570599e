/*
 * Builds the configuration dialog's fixed option lists, fresh on each call, so that a list's index
 * is the code it stands for. It also maps event names and time windows to their codes and texts.
 * The channel entries take their length from channelCount, and emailEventCode searches
 * emailEvents, so both follow the list order.
 */
#include "ConfigLists.h"

namespace ConfigLists {

int channelCount(int expansionCount)
{
    // Eight channels for the base chassis and for each expansion: 0 gives 8, 2 gives 24.
    return 8 * (expansionCount + 1);
}

// The prefix and the number are joined by a space, so the default prefix gives two spaces. An
// expansion count of 1 gives "Channel  1" to "Channel  16".
QStringList channelEntries(int expansionCount, const QString &prefix)
{
    QStringList entries;
    // Numbers are written with the sign position a positive number leaves blank.
    for (int n = 1; n <= channelCount(expansionCount); ++n)
        entries << prefix + QLatin1Char(' ') + QString::number(n);
    return entries;
}

QStringList x10Models()
{
    return {QStringLiteral("0-None"), QStringLiteral("1-CM17A"), QStringLiteral("2-PL513")};
}

QStringList temperatureUnits()
{
    return {QStringLiteral("Fahrenheit"), QStringLiteral("Celsius")};
}

QStringList temperatureScales()
{
    return {QStringLiteral("Offset"), QStringLiteral("Scale")};
}

QStringList relayProtectKeys()
{
    return {QStringLiteral("None"), QStringLiteral("Shift"), QStringLiteral("Control"), QStringLiteral("Shift+Control"),
            QStringLiteral("Alt")};
}

QStringList baudRates()
{
    return {QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
            QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")};
}

QStringList emailEvents()
{
    return {QStringLiteral("All"),
            QStringLiteral("Meter Any"),
            QStringLiteral("Meter Any Critical"),
            QStringLiteral("Meter Low Critical"),
            QStringLiteral("Meter High Critical"),
            QStringLiteral("Meter Any Warning"),
            QStringLiteral("Meter Low Warning"),
            QStringLiteral("Meter High Warning"),
            QStringLiteral("Status Any"),
            QStringLiteral("Status Warning"),
            QStringLiteral("Status Critical")};
}

QStringList warningAlarms()
{
    return {QStringLiteral("Low Alarm"), QStringLiteral("Upper Alarm")};
}

QStringList alarmLevels()
{
    return {QStringLiteral("OFF"), QStringLiteral("ON")};
}

// Returns the first match by linear search: "meter low critical" gives 3. Unknown text falls back
// to 0, the "All" entry.
int emailEventCode(const QString &name)
{
    const QStringList events = emailEvents();
    for (int i = 0; i < events.size(); ++i) {
        if (events[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

QStringList smtpTlsModes()
{
    return {QStringLiteral("None"), QStringLiteral("STARTTLS when offered"), QStringLiteral("STARTTLS required"),
            QStringLiteral("TLS from the start")};
}

// Text with a colon is taken as a time window and returned unchanged. "1" or "always" in any
// letter case gives "Always", and any other text, such as "0", gives "Never".
QString emailTimeText(const QString &timeWindow)
{
    if (timeWindow.contains(QLatin1Char(':')))
        return timeWindow;
    if (timeWindow == QLatin1String("1") || timeWindow.compare(QLatin1String("always"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Always");
    return QStringLiteral("Never");
}

} // namespace ConfigLists
