#pragma once

#include <QString>
#include <QStringList>

// The fixed lists of the configuration dialog and the entries of its channel lists.
namespace ConfigLists {

// "Channel  1" ... for every channel the unit has (8 per chassis); with "Status " the status lists.
QStringList channelEntries(int expansionCount, const QString &prefix = QStringLiteral("Channel "));
int channelCount(int expansionCount);

QStringList x10Models();          // "0-None", "1-CM17A", "2-PL513"
QStringList temperatureUnits();   // index = the unit bit of the temperature byte
QStringList temperatureScales();  // index = the scale bit
QStringList relayProtectKeys();   // index = SiteRecord::RelayProtect
QStringList baudRates();          // "1200" to "115200"
QStringList emailEvents();        // index = event code
QStringList warningAlarms();      // "Low Alarm", "Upper Alarm"
QStringList alarmLevels();        // "OFF", "ON"

// How alarm e-mail reaches the site's server; index = SiteSMTPInfo::Tls.
QStringList smtpTlsModes();

// Index of an event name, compared without letter case; 0 ("All") for any other text.
int emailEventCode(const QString &name);

// The "Time" text of a master e-mail entry's time window.
QString emailTimeText(const QString &timeWindow);

} // namespace ConfigLists
