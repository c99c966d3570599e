#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// The byte forms of values in unit memory that several items share.
namespace MemoryEncodings {

// Per-channel bits: channel c is bit (c mod 8) of byte (c div 8).
bool channelBit(const std::array<quint8, 4> &bits, int channel);
void setChannelBit(std::array<quint8, 4> &bits, int channel, bool on);

// Timer: two bytes, low byte first.
QByteArray timerBytes(quint16 value);
quint16 timerValue(const QByteArray &bytes, int offset);

// Unit float in memory order: the exponent byte at the lowest address.
QByteArray floatBytes(float value);
float floatValue(const QByteArray &bytes, int offset);

// Label field of `length` bytes: the text (cut to the field), then a 0 when it is shorter,
// then bytes of 255.
QByteArray labelField(const QString &text, int length);
// Reading stops at the first 0 byte and skips bytes of 255.
QString labelText(const QByteArray &bytes, int offset, int length);

} // namespace MemoryEncodings
