#pragma once

#include "ScriptInstruments.h"

#include <QPointer>

class SitePanel;

// A site's instruments as its panel shows them; a change also reaches the channel's open meter
// window. A panel that has gone reads as a site without channels.
class PanelInstruments : public ScriptInstruments
{
public:
    explicit PanelInstruments(SitePanel &panel);

    int channelCount() const override;
    float meter(int channel, MeterField field) const override;
    void setMeter(int channel, MeterField field, float value) override;
    void setMeterCaption(int channel, const QString &caption) override;
    bool ledStatus(int channel) const override;
    int ledAlarmValue(int channel) const override;
    void setLedAlarmValue(int channel, int value) override;
    void setLedCaption(int channel, const QString &caption) override;
    void setLedColour(int channel, bool on, int colourIndex) override;
    void setRelayCaption(int channel, RelayCaption which, const QString &caption) override;
    void enableRelay(int channel, Button button, bool enabled) override;
    bool relayClosed(int channel, Button button) const override;
    bool operateRelay(int channel, Button button, double milliseconds) override;

private:
    // Calls f for the panel's instrument set of the channel and for its meter window's.
    template <typename F>
    void forEachSet(int channel, F f);

    QPointer<SitePanel> m_panel;
};
