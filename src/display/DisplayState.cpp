/*
 * Decides each repaint's instrument state from the alarm inputs and maps states to panel and
 * read-out colours. next() alternates a tripped alarm with Normal, so the repeated repaints driven
 * by the flash timer make it flash.
 */
#include "DisplayState.h"

int DisplayState::next(const Codes &c, const Inputs &in, int current)
{
    if (!in.monitored)
        return Disabled;
    if (in.active == c.critical) {
        const bool tripped = in.trigger == c.criticalTrigger1 || in.trigger == c.criticalTrigger2;
        // Online and tripped, the state toggles from the one shown: Critical shown gives Normal,
        // and anything else gives Critical. Offline, it stays steady on Critical.
        if (tripped && in.online)
            return current == Critical ? Normal : Critical;
        return Critical;
    }
    if (in.active == c.warning) {
        const bool tripped = in.trigger == c.warningTrigger1 || in.trigger == c.warningTrigger2;
        if (tripped && in.online)
            return current == Warning ? Normal : Warning;
        return Warning;
    }
    return Normal;
}

bool DisplayState::flashing(const Codes &c, const Inputs &in)
{
    // A flash needs an active alarm whose kind still has its flash option on. For example, an
    // active critical alarm with flashCritical false gives false.
    return in.monitored && in.online && in.active != NoAlarm && (in.flashCritical || in.active != c.critical)
           && (in.flashWarning || in.active != c.warning);
}

DisplayState::PanelColours DisplayState::panel(int state, bool online)
{
    PanelColours p;
    switch (state) {
    case Normal:
        p = {{240, 255, 240}, {48, 192, 48}, {32, 144, 32}};
        break;
    case Critical:
        p = {{255, 160, 160}, {192, 48, 48}, {144, 32, 32}};
        break;
    case Warning:
        p = {{255, 255, 128}, {208, 208, 48}, {144, 144, 32}};
        break;
    default:
        p = {{224, 224, 224}, {160, 160, 160}, {80, 80, 80}};
        break;
    }
    if (!online) {
        p.border = {80, 80, 80};
        p.frame = {32, 32, 144};
        if (state == Normal)
            p.fill = {232, 240, 255};
    }
    return p;
}

Rgb DisplayState::readoutColour(int state, bool online)
{
    if (!online)
        return {160, 160, 160};
    switch (state) {
    case Normal:
        return {0, 255, 0};
    case Critical:
        return {255, 160, 160};
    case Warning:
        return {255, 255, 0};
    default:
        return {80, 80, 80};
    }
}
