/*
 * Answers a script's instrument calls from a site's last poll and stored configuration, with what
 * the script wrote laid over them. Three per-channel tables hold that overlay: written meter
 * fields, LED alarm values, and relay buttons the script disabled. Reads check the overlay first.
 * Relay presses go through the shared RelayOperation unless the script disabled that button.
 * Channels index fixed arrays of 32 through at(), which throws std::out_of_range past the end.
 */
#include "ReadingInstruments.h"

#include "EEPromImage.h"
#include "RelayOperation.h"
#include "SEEPromImage.h"
#include "Site.h"

#include <cmath>
#include <limits>

ReadingInstruments::ReadingInstruments(Site &site, RelayOperation &relays) : m_site(site), m_relays(relays)
{
    // NaN marks a meter field as not written, so reads fall back to the site until setMeter stores
    // a value; -1 does the same for the LED alarm value.
    for (auto &channel : m_written)
        channel.fill(std::numeric_limits<float>::quiet_NaN());
    m_ledAlarmValue.fill(-1);
}

int ReadingInstruments::channelCount() const
{
    // Capped at 32 by the arrays: an expansion number of 5 would give 48 and yields 32.
    return std::min(Channels, 8 * (int(m_site.CurExpanNum()) + 1));
}

float ReadingInstruments::meter(int channel, MeterField field) const
{
    const float written = m_written.at(size_t(channel)).at(size_t(field));
    // NaN never compares equal, so isnan is the test; a script that writes NaN itself therefore
    // brings back the configured value.
    if (!std::isnan(written))
        return written;
    const auto c = size_t(channel);
    const EEPromImage &ee = m_site.eeprom();
    const SEEPromImage &see = m_site.seeprom();
    switch (field) {
    case MeterField::Value: return float(m_site.channel(channel).value);
    case MeterField::CriticalHigh: return ee.HighAlarmC.at(c);
    case MeterField::CriticalLow: return ee.LowAlarmC.at(c);
    case MeterField::WarningHigh: return ee.HighAlarmNC.at(c);
    case MeterField::WarningLow: return ee.LowAlarmNC.at(c);
    case MeterField::Max: return see.MeterMaxScale.at(c);
    case MeterField::Min: return see.MeterMinScale.at(c);
    }
    return 0;
}

void ReadingInstruments::setMeter(int channel, MeterField field, float value)
{
    // The reading itself always comes from the unit.
    if (field != MeterField::Value)
        m_written.at(size_t(channel)).at(size_t(field)) = value;
}

bool ReadingInstruments::ledStatus(int channel) const
{
    return m_site.channel(channel).ledOn;
}

int ReadingInstruments::ledAlarmValue(int channel) const
{
    const int written = m_ledAlarmValue.at(size_t(channel));
    // A stored value is 0 or 1, since setLedAlarmValue folds every non-zero value to 1. Without
    // one, the configured alarm level is used, non-zero giving 1.
    return written >= 0 ? written : (m_site.eeprom().StatusAlarmLvl.at(size_t(channel)) ? 1 : 0);
}

void ReadingInstruments::setLedAlarmValue(int channel, int value)
{
    m_ledAlarmValue.at(size_t(channel)) = value ? 1 : 0;
}

void ReadingInstruments::enableRelay(int channel, Button button, bool enabled)
{
    m_disabled.at(size_t(channel)).at(size_t(button)) = !enabled;
}

bool ReadingInstruments::relayClosed(int channel, Button button) const
{
    const auto &c = m_site.channel(channel);
    return button == Button::Raise ? c.raiseOn : c.lowerOn;
}

bool ReadingInstruments::operateRelay(int channel, Button button, double milliseconds)
{
    // Refused with false when the script disabled this button here; any panel's state plays no
    // part. RelayOperation counts channels from 1.
    if (m_disabled.at(size_t(channel)).at(size_t(button)))
        return false;
    return button == Button::Raise ? m_relays.Relay_OperateRaise(channel + 1, milliseconds)
                                   : m_relays.Relay_OperateLower(channel + 1, milliseconds);
}
