#pragma once

#include "Rgb.h"

#include <QString>
#include <vector>

// The scale of a meter dial: where a value sits on the 120-degree arc, which coloured bands the
// alarm settings show, and where the ticks go. Angles are radians anticlockwise from the
// positive x axis, computed in single precision from the single-precision PI the dial has
// always used, so the needle lands on the same pixels.
struct DialScale
{
    static constexpr float Pi = 3.14159f;

    // Alarm-enable bits.
    static constexpr int LowWarningBit = 0x01;
    static constexpr int HighWarningBit = 0x02;
    static constexpr int LowCriticalBit = 0x04;
    static constexpr int HighCriticalBit = 0x08;
    static constexpr int MonitoredBit = 0x80;

    // Band display modes.
    static constexpr int ModeDisabled = 0;
    static constexpr int ModeActive = 1;
    static constexpr int ModeAll = 2;

    float min = 0;
    float max = 12;
    float criticalLow = 0;
    float criticalHigh = 12;
    float warningLow = 0;
    float warningHigh = 12;
    int alarmEnables = 128;
    int displayMode = ModeActive;

    struct Band
    {
        float from; // lower value
        float to;   // higher value
        Rgb colour;
    };
    struct Tick
    {
        float value;
        bool isZero;
    };

    bool valid() const { return max > min; }
    bool monitored() const { return (alarmEnables & MonitoredBit) != 0; }
    float valueToAngle(float v) const;

    // The bands in drawing order (later over earlier). Raises criticalHigh to criticalLow first
    // when the two are inverted, as every scale drawing does.
    std::vector<Band> bands();
    std::vector<Tick> ticks() const;

    // The texts at the two ends of the scale: on an invalid scale the left one says so.
    QString minLabel() const;
    QString maxLabel() const;
    static constexpr const char *InvalidScaleText = "Invalid Scale";

private:
    bool counts(int bit) const;
};
