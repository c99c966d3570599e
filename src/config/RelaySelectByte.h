#pragma once

#include <QtGlobal>

// A byte that names one relay: bit 7 enabled, bit 6 raise (else lower), and the low bits,
// masked with the variant's relay mask, the relay channel index. Used by the push-to-talk
// setting and the alarm auto-fix settings.
struct RelaySelectByte
{
    bool enabled = false;
    bool raise = false;
    int channel = 0;

    static RelaySelectByte fromByte(quint8 byte, quint8 relayMask)
    {
        return {(byte & 0x80) != 0, (byte & 0x40) != 0, byte & relayMask};
    }

    quint8 toByte(quint8 relayMask) const
    {
        return quint8((enabled ? 0x80 : 0) | (raise ? 0x40 : 0) | (channel & relayMask));
    }
};
