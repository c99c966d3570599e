#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// The data of a poll answer (after its status letter): eight readings as decimal text, then
// one-character fields for the status lamps, the relays and the alarm counter, the unit's clock,
// a flags byte and the changed memory address. LM6 units put their temperature before the lamps
// and send no changed address.
//
// The one- and two-character fields carry raw bytes, so a byte of value 44 (",") is possible
// there. The answer is therefore read by its layout where the separators fit it, and split at
// every comma only where they do not: a lamp byte of 44 does not shift every later field.
struct PollAnswer
{
    static constexpr int ChannelsPerGroup = 8;
    // Fewer fields than this is a corrupted answer.
    static constexpr int MinimumFields = 11;

    QList<QByteArray> readings;
    QByteArray temperature; // LM6 only
    quint8 leds = 0;
    quint8 lowerRelays = 0;
    quint8 raiseRelays = 0;
    quint8 alarmCounter = 0;
    QByteArray clock;
    bool hasFlags = false;
    quint8 flags = 0;
    bool hasChangedAddress = false; // main model, all 14 fields present
    quint8 changedHigh = 0;
    quint8 changedLow = 0;
    int fieldCount = 0;

    bool logNow() const { return hasFlags && (flags & 0x01); }
    bool hardwareError() const { return hasFlags && (flags & 0x02); }
    bool memoryChanged() const { return hasChangedAddress && (flags & 0x04); }

    // nullopt when the answer has fewer than 11 fields.
    static std::optional<PollAnswer> parse(const QByteArray &data, quint8 hardwareId);
};
