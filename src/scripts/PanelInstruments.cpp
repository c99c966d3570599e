/*
 * Reaches a site panel's meters, LEDs and relays for scripts. Reads take the panel's own
 * instrument for the channel. Writes go through forEachSet to the panel's set and, when one is
 * open, to the channel's meter window, so both show the same. m_panel becomes null when the panel
 * is destroyed; channelCount, the writes and operateRelay check for that. A relay press is checked
 * against the panel's enable state before it goes to the panel's RelayOperation.
 */
#include "PanelInstruments.h"

#include "LEDs.h"
#include "MeterDial.h"
#include "RelayOperation.h"
#include "Relays.h"
#include "Site.h"
#include "SitePanel.h"
#include "frmMeter.h"

PanelInstruments::PanelInstruments(SitePanel &panel) : m_panel(&panel)
{
}

// f receives the dial, LED and relay block of one set. The window is looked up on each call and
// reached only when dlgMeterObj returns non-null, so a window opened since the last call is
// covered.
template <typename F>
void PanelInstruments::forEachSet(int channel, F f)
{
    if (!m_panel)
        return;
    f(m_panel->MeterObj(channel), m_panel->LEDObj(channel), m_panel->RelayObj(channel));
    if (frmMeter *window = m_panel->dlgMeterObj(channel))
        f(window->MeterObj(), window->LEDObj(), window->RelayObj());
}

int PanelInstruments::channelCount() const
{
    // Eight channels for the base unit plus eight per expansion, so an expansion number of 2 gives
    // 24; a gone panel gives 0.
    return m_panel ? 8 * (m_panel->CurExpanNum() + 1) : 0;
}

float PanelInstruments::meter(int channel, MeterField field) const
{
    // Only the panel's dial is read, since the writes here set the window's dial alike.
    const MeterDial &dial = m_panel->MeterObj(channel);
    switch (field) {
    case MeterField::Value: return dial.MeterValue();
    case MeterField::CriticalHigh: return dial.MeterCriticalHigh();
    case MeterField::CriticalLow: return dial.MeterCriticalLow();
    case MeterField::WarningHigh: return dial.MeterWarningHigh();
    case MeterField::WarningLow: return dial.MeterWarningLow();
    case MeterField::Max: return dial.MeterMAX();
    case MeterField::Min: return dial.MeterMIN();
    }
    // Reached only for a field value outside the seven named ones.
    return 0;
}

void PanelInstruments::setMeter(int channel, MeterField field, float value)
{
    forEachSet(channel, [&](MeterDial &dial, LEDs &, Relays &) {
        switch (field) {
        case MeterField::Value: dial.setMeterValue(value); break;
        case MeterField::CriticalHigh: dial.setMeterCriticalHigh(value); break;
        case MeterField::CriticalLow: dial.setMeterCriticalLow(value); break;
        case MeterField::WarningHigh: dial.setMeterWarningHigh(value); break;
        case MeterField::WarningLow: dial.setMeterWarningLow(value); break;
        case MeterField::Max: dial.setMeterMAX(value); break;
        case MeterField::Min: dial.setMeterMIN(value); break;
        }
    });
}

void PanelInstruments::setMeterCaption(int channel, const QString &caption)
{
    forEachSet(channel, [&](MeterDial &dial, LEDs &, Relays &) { dial.setMeterCaption(caption); });
}

bool PanelInstruments::ledStatus(int channel) const
{
    return m_panel->LEDObj(channel).LEDStatus();
}

int PanelInstruments::ledAlarmValue(int channel) const
{
    return m_panel->LEDObj(channel).LEDAlarmState();
}

void PanelInstruments::setLedAlarmValue(int channel, int value)
{
    forEachSet(channel, [&](MeterDial &, LEDs &led, Relays &) { led.setLEDAlarmState(value); });
}

void PanelInstruments::setLedCaption(int channel, const QString &caption)
{
    forEachSet(channel, [&](MeterDial &, LEDs &led, Relays &) { led.setLEDCaption(caption); });
}

// on picks which colour is set: true sets the ON colour, false the OFF colour.
void PanelInstruments::setLedColour(int channel, bool on, int colourIndex)
{
    forEachSet(channel, [&](MeterDial &, LEDs &led, Relays &) {
        if (on)
            led.setONColor(colourIndex);
        else
            led.setOFFColor(colourIndex);
    });
}

void PanelInstruments::setRelayCaption(int channel, RelayCaption which, const QString &caption)
{
    forEachSet(channel, [&](MeterDial &, LEDs &, Relays &relays) {
        switch (which) {
        case RelayCaption::Relay: relays.setRelayCaption(caption); break;
        case RelayCaption::Raise: relays.setRelayRaiseCaption(caption); break;
        case RelayCaption::Lower: relays.setRelayLowerCaption(caption); break;
        }
    });
}

void PanelInstruments::enableRelay(int channel, Button button, bool enabled)
{
    forEachSet(channel, [&](MeterDial &, LEDs &, Relays &relays) {
        if (button == Button::Raise)
            relays.setRelayRaiseEnable(enabled);
        else
            relays.setRelayLowerEnable(enabled);
    });
}

bool PanelInstruments::relayClosed(int channel, Button button) const
{
    const Relays &relays = m_panel->RelayObj(channel);
    return button == Button::Raise ? relays.RelayRaiseState() : relays.RelayLowerState();
}

// Returns false for a gone panel or for a disabled button that is not restricted; otherwise
// returns RelayOperation's result for the press.
bool PanelInstruments::operateRelay(int channel, Button button, double milliseconds)
{
    if (!m_panel)
        return false;
    RelayOperation &operation = m_panel->relayOperation();
    // A button the panel shows disabled cannot be pressed by a script either; a restricted one
    // is refused (and said so) by the operation itself.
    const Relays &relays = m_panel->RelayObj(channel);
    const bool enabled = button == Button::Raise ? relays.RelayRaiseEnable() : relays.RelayLowerEnable();
    if (!enabled && !operation.restricted(channel, int(button))) {
        // Channels are logged counting from 1, so channel 0 appears as Relay 1.
        m_panel->site().log(QStringLiteral("Relay %1 %2 is disabled on the panel: the script's press was refused.")
                                .arg(channel + 1)
                                .arg(button == Button::Raise ? QStringLiteral("Raise") : QStringLiteral("Lower")));
        return false;
    }
    // RelayOperation counts channels from 1, hence channel + 1; the time is passed on unchanged.
    return button == Button::Raise ? operation.Relay_OperateRaise(channel + 1, milliseconds)
                                   : operation.Relay_OperateLower(channel + 1, milliseconds);
}
