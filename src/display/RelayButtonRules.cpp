/*
 * Turns a relay's latch mode, state and restrictions into its button caption and its enabling.
 */
#include "RelayButtonRules.h"

namespace RelayButtonRules {

QString caption(bool latching, bool closed, const QString &momentaryCaption, const QString &latchedOnLabel,
                const QString &latchedOffLabel)
{
    if (!latching)
        return momentaryCaption;
    return closed ? latchedOffLabel : latchedOnLabel;
}

Enabling enabling(bool e, bool softwareRestricted, bool hardwareRestricted)
{
    Enabling out;
    out.frameVisible = softwareRestricted || hardwareRestricted;
    // The colour is set even when no frame shows; a hardware restriction takes red over yellow.
    out.frameColour = hardwareRestricted ? InstrumentColours::Red : InstrumentColours::Yellow;
    out.enabled = e && !out.frameVisible;
    return out;
}

} // namespace RelayButtonRules
