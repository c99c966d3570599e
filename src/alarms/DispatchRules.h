#pragma once

#include <QString>
#include <QTime>

// Which recipient of a channel's alarm e-mail gets a given alarm, and when.
namespace DispatchRules {

// The event codes of a recipient slot, as the channel's e-mail list offers them.
enum EventCode {
    All = 0,
    MeterAny = 1,
    MeterAnyCritical = 2,
    MeterLowCritical = 3,
    MeterHighCritical = 4,
    MeterAnyWarning = 5,
    MeterLowWarning = 6,
    MeterHighWarning = 7,
    StatusAny = 8,
    StatusWarning = 9,
    StatusCritical = 10,
};

// Whether a slot with this event code is sent an alarm of this kind.
bool eventMatches(int eventCode, int kind);

// Whether a master-list entry's time window lets an e-mail go at `now`: "Always" (any case) and
// "1" always do; "HH:MM-HH:MM" does from its start minute up to, not including, its end minute,
// also across midnight; anything else ("Never", empty) never does.
bool isDuringValidTime(const QString &window, QTime now);

} // namespace DispatchRules
