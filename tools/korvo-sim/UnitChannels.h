#pragma once

#include "StatusSchedule.h"
#include "Waveform.h"

#include <QRandomGenerator>
#include <optional>
#include <vector>

class UnitMemory;

// The live side of the unit: what its meters read, which status inputs are on and which relays
// are closed. Meters follow their waveforms (a random walk within their scale unless told
// otherwise); status inputs follow their schedules or stay where they were put.
class UnitChannels
{
public:
    UnitChannels(const UnitMemory &memory, quint32 seed);

    // Puts every meter somewhere in the middle third of its scale and lets it wander from there.
    void centre();

    int count() const { return int(m_channels.size()); }

    float meter(int channel) const;
    // Fixes a reading; the meter stays there until released (back to a random walk).
    void setMeter(int channel, float value);
    void releaseMeter(int channel);
    void setWaveform(int channel, const Waveform &wave);
    Waveform waveform(int channel) const;

    // The status lamp of a channel: the input as the unit's polarity setting shows it.
    bool led(int channel) const;
    // Setting an input ends its schedule.
    void setStatusInput(int channel, bool on);
    void setSchedule(int channel, std::optional<StatusSchedule> schedule);

    bool raise(int channel) const;
    bool lower(int channel) const;
    void setRaise(int channel, bool closed);
    void setLower(int channel, bool closed);
    void openAllRelays();

    // One byte per group of 8: bit n for channel group * 8 + n.
    quint8 ledByte(int group) const;
    quint8 raiseByte(int group) const;
    quint8 lowerByte(int group) const;

    // Lets `seconds` of unit time pass: every meter follows its waveform, every scheduled input
    // its schedule.
    void advance(double seconds);

private:
    struct Channel
    {
        float value = 0;
        Waveform wave;
        bool input = false;
        std::optional<StatusSchedule> schedule;
        bool raise = false;
        bool lower = false;
    };

    bool valid(int channel) const { return channel >= 0 && channel < count(); }
    template<typename Pick>
    quint8 groupByte(int group, Pick pick) const;

    const UnitMemory &m_memory;
    QRandomGenerator m_random;
    std::vector<Channel> m_channels;
    double m_time = 0;
};
