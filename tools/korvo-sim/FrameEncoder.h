#pragma once

#include <QByteArray>

// Builds one answer frame: start flag, escaped body, escaped 16-bit additive checksum (low byte
// first), end flag.
namespace FrameEncoder {

// `skew` is added to the checksum sent, to make a frame that a peer must refuse.
QByteArray encode(const QByteArray &body, unsigned skew = 0);

// The sum the checksum field carries; a body whose sum exceeds 65535 cannot be checked by a peer.
unsigned checksum(const QByteArray &body);

} // namespace FrameEncoder
