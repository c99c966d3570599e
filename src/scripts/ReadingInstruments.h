#pragma once

#include "ScriptInstruments.h"

#include <array>

class RelayOperation;
class Site;

// A site's instruments where no panel shows them (the command-line client): readings and
// relay states as the last poll brought them, scales and limits from the site's configuration.
// What a script writes is kept here for later reads; the unit is not changed.
class ReadingInstruments : public ScriptInstruments
{
public:
    ReadingInstruments(Site &site, RelayOperation &relays);

    int channelCount() const override;
    float meter(int channel, MeterField field) const override;
    void setMeter(int channel, MeterField field, float value) override;
    void setMeterCaption(int, const QString &) override {}
    bool ledStatus(int channel) const override;
    int ledAlarmValue(int channel) const override;
    void setLedAlarmValue(int channel, int value) override;
    void setLedCaption(int, const QString &) override {}
    void setLedColour(int, bool, int) override {}
    void setRelayCaption(int, RelayCaption, const QString &) override {}
    void enableRelay(int channel, Button button, bool enabled) override;
    bool relayClosed(int channel, Button button) const override;
    bool operateRelay(int channel, Button button, double milliseconds) override;

private:
    static constexpr int Fields = 7;
    static constexpr int Channels = 32;
    Site &m_site;
    RelayOperation &m_relays;
    // Values a script wrote, by channel and field; NaN where the configuration still holds.
    std::array<std::array<float, Fields>, Channels> m_written;
    std::array<int, Channels> m_ledAlarmValue;
    std::array<std::array<bool, 2>, Channels> m_disabled{};
};
