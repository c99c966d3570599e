#pragma once

#include "Rgb.h"

#include <QString>

// What one relay button shows: its caption and whether the user may press it.
namespace RelayButtonRules {
// A latching button names the action its next press performs; a momentary one its relay.
QString caption(bool latching, bool closed, const QString &momentaryCaption, const QString &latchedOnLabel,
                const QString &latchedOffLabel);

struct Enabling
{
    bool frameVisible = false;
    Rgb frameColour;
    bool enabled = true;
};
// e: the enable the caller asks for; a restriction always wins, and red (the unit's own
// restriction) over yellow (the user's).
Enabling enabling(bool e, bool softwareRestricted, bool hardwareRestricted);

// Lamp pictures of the relay state.
inline constexpr int ClosedLamp = 4;
inline constexpr int OpenLamp = 9;
} // namespace RelayButtonRules
