#pragma once

#include "Rgb.h"

// The colour state of an instrument (0 disabled, 1 normal, 3 critical, 4 warning) and whether
// it flashes. A flashing alarm is not a state of its own: each repaint toggles between the alarm
// state and normal while the flash timer repaints every 500 ms.
class DisplayState
{
public:
    static constexpr int Disabled = 0;
    static constexpr int Normal = 1;
    static constexpr int Critical = 3;
    static constexpr int Warning = 4;
    static constexpr int NoAlarm = 255;
    static constexpr int FlashMs = 500;

    // The alarm codes of one kind of instrument.
    struct Codes
    {
        int critical;
        int criticalTrigger1;
        int criticalTrigger2;
        int warning;
        int warningTrigger1;
        int warningTrigger2;
    };
    // Dial: class 2 critical (tripped by 3 low, 4 high), 5 warning (6 low, 7 high).
    static constexpr Codes DialCodes{2, 3, 4, 5, 6, 7};
    // Status lamp: 10 critical, 9 warning, the trigger carrying the same code.
    static constexpr Codes LedCodes{10, 10, 10, 9, 9, 9};

    struct Inputs
    {
        bool monitored = true;
        int active = NoAlarm;
        int trigger = NoAlarm;
        bool online = false;
        bool flashCritical = true;
        bool flashWarning = true;
    };

    // The state of the next repaint, given the one shown now.
    static int next(const Codes &codes, const Inputs &in, int current);
    // Whether the flash timer runs.
    static bool flashing(const Codes &codes, const Inputs &in);

    struct PanelColours
    {
        Rgb fill;
        Rgb frame;
        Rgb border;
    };
    static PanelColours panel(int state, bool online);
    // The dial's read-out text colour.
    static Rgb readoutColour(int state, bool online);
};
