#pragma once

#include "vqCommExport.h"

#include <QByteArray>
#include <cstdint>

// The frame on the serial line, both directions: a start flag, the body and a 16-bit additive
// checksum (low byte first), each byte escaped so that the flag value never appears inside,
// then an end flag.
namespace LinkPacket {

// The sending side keeps its running sum in a signed 16-bit integer.
inline constexpr int MaxRequestSum = 32767;

VQCOMM_EXPORT int checksum(const QByteArray &body);

// Appends one body or checksum byte, escaped.
VQCOMM_EXPORT void appendEscaped(QByteArray &out, std::uint8_t byte);

// The whole wire form of a body.
VQCOMM_EXPORT QByteArray encode(const QByteArray &body);

// The access-code field that precedes the command byte: the code bytes up to the first zero
// (at most 17 of them, the first always sent, so an all-zero code gives two zeros), then one 0.
// Throws LinkError when the code has no zero within its bytes and fewer than 17 of them.
VQCOMM_EXPORT QByteArray accessCodeField(const QByteArray &code);

// True when the body and the two checksum bytes that follow it can be summed without passing
// 32767, i.e. when the sender can put the whole frame on the wire.
VQCOMM_EXPORT bool requestFits(const QByteArray &body);

// Undoes the escaping: every DB DC becomes C0, then every DB DD becomes DB, each scanning left
// to right without overlap.
VQCOMM_EXPORT QByteArray unescape(const QByteArray &escaped);

// Checks the bytes received between the flags. On return `body` holds the unescaped body
// without its checksum; the result tells whether the checksum matched. Two bytes or fewer
// (no status letter) never validate.
VQCOMM_EXPORT bool verify(const QByteArray &received, QByteArray &body);

} // namespace LinkPacket
