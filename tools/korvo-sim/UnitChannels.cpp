/*
 * Keeps the live value of each channel: the meter reading with its waveform, the status input with
 * an optional schedule, and the two relay contacts. advance moves the shared unit time and
 * recomputes every meter and scheduled input, reading each channel's scale from UnitMemory on
 * every step. The setters work on one channel and ignore an index out of range. One seeded
 * QRandomGenerator drives both centring and waveforms, so a given seed and call sequence repeat
 * the same readings.
 */
#include "UnitChannels.h"

#include "UnitMemory.h"


UnitChannels::UnitChannels(const UnitMemory &memory, quint32 seed)
    : m_memory(memory)
    , m_random(seed)
    , m_channels(std::size_t(memory.variant().channels))
{
}

void UnitChannels::centre()
{
    const UnitVariant &v = m_memory.variant();
    for (int c = 0; c < count(); ++c) {
        const float low = m_memory.unitFloat(v.minScale, c);
        const float high = m_memory.unitFloat(v.maxScale, c);
        // A fraction between 0.35 and 0.65 of the scale: with a scale of 0 to 100 the meter starts
        // between 35 and 65, and its waveform is reset to the default.
        m_channels[std::size_t(c)].value = low + (high - low) * float(0.35 + 0.3 * m_random.generateDouble());
        m_channels[std::size_t(c)].wave = Waveform();
    }
}

float UnitChannels::meter(int channel) const
{
    return valid(channel) ? m_channels[std::size_t(channel)].value : 0.0f;
}

void UnitChannels::setMeter(int channel, float value)
{
    if (!valid(channel))
        return;
    m_channels[std::size_t(channel)].value = value;
    // The waveform is replaced as well, so later advances follow Waveform::set of this value
    // rather than the previous wave.
    m_channels[std::size_t(channel)].wave = Waveform::set(value);
}

void UnitChannels::releaseMeter(int channel)
{
    setWaveform(channel, Waveform());
}

void UnitChannels::setWaveform(int channel, const Waveform &wave)
{
    if (!valid(channel))
        return;
    Channel &ch = m_channels[std::size_t(channel)];
    ch.wave = wave;
    // Any kind but a walk takes its value at once, at the current unit time, so the reading
    // changes without waiting for advance. A walk keeps the current reading to wander from.
    if (wave.kind() != Waveform::Kind::Walk)
        ch.value = wave.valueAt(m_time, ch.value, 0, 0, m_random);
}

Waveform UnitChannels::waveform(int channel) const
{
    return valid(channel) ? m_channels[std::size_t(channel)].wave : Waveform();
}

bool UnitChannels::led(int channel) const
{
    if (!valid(channel) || channel >= m_memory.variant().statusInputs)
        return false;
    const bool normal = m_memory.channelBit(m_memory.variant().statusPolarity, channel);
    // Lit when the input equals the channel's polarity bit. With the bit set, an input that is on
    // lights it; with the bit clear, an input that is off does.
    return m_channels[std::size_t(channel)].input == normal;
}

void UnitChannels::setStatusInput(int channel, bool on)
{
    if (!valid(channel))
        return;
    m_channels[std::size_t(channel)].input = on;
    m_channels[std::size_t(channel)].schedule.reset();
}

void UnitChannels::setSchedule(int channel, std::optional<StatusSchedule> schedule)
{
    if (!valid(channel))
        return;
    Channel &ch = m_channels[std::size_t(channel)];
    ch.schedule = schedule;
    if (schedule)
        ch.input = schedule->inputAt(m_time);
}

bool UnitChannels::raise(int channel) const
{
    return valid(channel) && m_channels[std::size_t(channel)].raise;
}

bool UnitChannels::lower(int channel) const
{
    return valid(channel) && m_channels[std::size_t(channel)].lower;
}

void UnitChannels::setRaise(int channel, bool closed)
{
    if (valid(channel))
        m_channels[std::size_t(channel)].raise = closed;
}

void UnitChannels::setLower(int channel, bool closed)
{
    if (valid(channel))
        m_channels[std::size_t(channel)].lower = closed;
}

void UnitChannels::openAllRelays()
{
    for (Channel &c : m_channels)
        c.raise = c.lower = false;
}

template<typename Pick>
quint8 UnitChannels::groupByte(int group, Pick pick) const
{
    quint8 out = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (pick(group * 8 + bit))
            out |= quint8(1u << bit);
    return out;
}

quint8 UnitChannels::ledByte(int group) const
{
    return groupByte(group, [this](int c) { return led(c); });
}

quint8 UnitChannels::raiseByte(int group) const
{
    return groupByte(group, [this](int c) { return raise(c); });
}

quint8 UnitChannels::lowerByte(int group) const
{
    return groupByte(group, [this](int c) { return lower(c); });
}

void UnitChannels::advance(double seconds)
{
    // Time moves first, so waveforms and schedules are evaluated at the new time. Scale limits are
    // read from memory on each step, so changing them takes effect on the next advance.
    m_time += seconds;
    const UnitVariant &v = m_memory.variant();
    for (int c = 0; c < count(); ++c) {
        Channel &ch = m_channels[std::size_t(c)];
        ch.value = ch.wave.valueAt(m_time, ch.value, m_memory.unitFloat(v.minScale, c),
                                   m_memory.unitFloat(v.maxScale, c), m_random);
        if (ch.schedule)
            ch.input = ch.schedule->inputAt(m_time);
    }
}
