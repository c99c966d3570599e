#pragma once

#include "DialOutList.h"
#include "EmailList.h"

#include <QString>
#include <QStringList>
#include <array>

struct SiteData;

// An alarm auto-fix relay as its controls show it: the enable box, the first relay option
// ("Raise"/"Close"), the relay channel's list index and the closure time in seconds.
struct AutoFixValues
{
    bool enabled = false;
    bool firstOption = true;
    int channel = 0;
    QString closureTime = QStringLiteral("0");
    bool operator==(const AutoFixValues &) const = default;

    // From the auto-fix byte and closure byte; a channel index the list does not hold selects
    // the first entry.
    static AutoFixValues load(quint8 relayByte, quint8 closureByte, quint8 relayMask, int listCount);
    quint8 relayByte(quint8 relayMask) const;
    quint8 closureByte() const;
};

// One warning alarm (lower or upper) of the meter.
struct WarningAlarmValues
{
    bool enabled = false;
    QString limit;
    AutoFixValues fix;
    bool operator==(const WarningAlarmValues &) const = default;
};

// Every control of the channel page, as text, check and list index, for one channel.
struct ChannelPageValues
{
    enum Warning { LowWarning = 0, HighWarning = 1 };

    bool monitored = false;
    bool includeInLog = false;

    // Telemetry
    QString meterLabel, meterUnits, maxScale, minScale, meterFormat;
    QString statusLabel, statusOnLabel, statusOffLabel;
    bool polarityNormal = true;
    int displayAlarms = 1; // 0 disabled, 1 active, 2 all; -1 leaves the stored value
    bool flashWarning = false, flashCritical = false;

    // Meter alarms
    bool highCritical = false, lowCritical = false;
    QString highCriticalLimit, lowCriticalLimit;
    std::array<WarningAlarmValues, 2> warnings;
    bool meterCriticalAudio = false, meterWarningAudio = false;
    QString meterCriticalSound, meterWarningSound;

    // Status alarms
    bool statusAlarm = false;
    bool statusCritical = false;
    int alarmLevel = 0; // 0 "OFF", 1 "ON"
    int onColor = 0, offColor = 0;
    AutoFixValues statusFix;
    bool statusCriticalAudio = false, statusWarningAudio = false;
    QString statusCriticalSound, statusWarningSound;

    // Relays
    QString relayLabel, raiseLabel, lowerLabel;
    bool restrictLower = false, restrictRaise = false, tied = false;
    bool raiseLatched = false, lowerLatched = false;
    QString latchedRaiseOn, latchedRaiseOff, latchedLowerOn, latchedLowerOff;

    // Dial-out numbers and e-mail recipients
    DialOutList dialOut;
    QString startEmailing;
    EmailList emails;
};

// Fills and stores the channel page: which field of the images or the site record each control
// shows, and the rules that apply on the way.
namespace ChannelPage {

// Problems found in the stored data ("Incorrect phone number index", ...) go to `problems`.
ChannelPageValues load(const SiteData &site, int c, int hardwareId, QStringList &problems);
// Stores every control of channel c. Meter scales are stored only when max > min; otherwise the
// message goes to `problems` and both keep their values (the rest is stored either way).
void store(const ChannelPageValues &values, SiteData &site, int c, int hardwareId, QStringList &problems);

// The captions of the meter auto-fix options for relay channel `fixChannel`.
std::array<QString, 2> meterFixCaptions(const SiteData &site, int fixChannel);
// The captions of the status auto-fix options: the relay's own labels.
std::array<QString, 2> statusFixCaptions(const SiteData &site, int fixChannel);
// Leaving a colour list that still shows "Select...": ON becomes Green, OFF Blue.
int colourAfterLeaving(int index, bool onList);
// Whether the latched relay frames are shown for channel c.
bool showsLowerRelay(int hardwareId, int c);
bool showsRaiseRelay(int hardwareId, int c);

} // namespace ChannelPage
