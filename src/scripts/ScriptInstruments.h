#pragma once

#include <QString>

// The instruments a site shows, as scripts read and change them: a script acts on what the
// site's panel shows, not on the unit's configuration. Channels count from 0 here; the caller
// has checked the range. The program answers with its site panel, korvoctl with the readings.
class ScriptInstruments
{
public:
    enum class MeterField { Value, CriticalHigh, CriticalLow, WarningHigh, WarningLow, Max, Min };
    enum class RelayCaption { Relay, Raise, Lower };
    enum class Button { Raise = 0, Lower = 1 };

    virtual ~ScriptInstruments() = default;

    // The channels the site's controls show.
    virtual int channelCount() const = 0;

    virtual float meter(int channel, MeterField field) const = 0;
    virtual void setMeter(int channel, MeterField field, float value) = 0;
    virtual void setMeterCaption(int channel, const QString &caption) = 0;

    virtual bool ledStatus(int channel) const = 0;
    virtual int ledAlarmValue(int channel) const = 0;
    virtual void setLedAlarmValue(int channel, int value) = 0;
    virtual void setLedCaption(int channel, const QString &caption) = 0;
    // Colour indexes of the lamp pictures; an index without a picture is ignored.
    virtual void setLedColour(int channel, bool on, int colourIndex) = 0;

    virtual void setRelayCaption(int channel, RelayCaption which, const QString &caption) = 0;
    virtual void enableRelay(int channel, Button button, bool enabled) = 0;
    virtual bool relayClosed(int channel, Button button) const = 0;
    // A momentary press held for `milliseconds` while the event loop runs, within the user's and
    // the unit's restrictions; false when refused.
    virtual bool operateRelay(int channel, Button button, double milliseconds) = 0;
};
