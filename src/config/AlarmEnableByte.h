#pragma once

#include <QtGlobal>

// A channel's alarm-enable byte. Bits 5 and 6 have no meaning to the program and are kept.
struct AlarmEnableByte
{
    static constexpr quint8 LowWarning = 1 << 0;
    static constexpr quint8 HighWarning = 1 << 1;
    static constexpr quint8 LowCritical = 1 << 2;
    static constexpr quint8 HighCritical = 1 << 3;
    static constexpr quint8 StatusAlarm = 1 << 4;
    static constexpr quint8 Monitored = 1 << 7;

    quint8 value = 0;

    bool has(quint8 flag) const { return (value & flag) != 0; }
    void set(quint8 flag, bool on) { value = on ? quint8(value | flag) : quint8(value & ~flag); }
};
