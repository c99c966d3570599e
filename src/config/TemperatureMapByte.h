#pragma once

#include <QtGlobal>

// The temperature sensor byte: bit 7 mapped to a channel, bit 6 Celsius (else Fahrenheit),
// bit 5 scale (else offset), and the low bits, masked with the relay mask, the channel.
struct TemperatureMapByte
{
    bool mapped = false;
    bool celsius = false;
    bool scale = false;
    int channel = 0;

    static TemperatureMapByte fromByte(quint8 byte, quint8 relayMask)
    {
        return {(byte & 0x80) != 0, (byte & 0x40) != 0, (byte & 0x20) != 0, byte & relayMask};
    }

    quint8 toByte(quint8 relayMask) const
    {
        return quint8((mapped ? 0x80 : 0) | (celsius ? 0x40 : 0) | (scale ? 0x20 : 0) | (channel & relayMask));
    }
};
