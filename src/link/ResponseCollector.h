#pragma once

#include "vqCommExport.h"

#include <QByteArray>
#include <cstdint>

// Gathers the bytes of one answer frame as they arrive. Flags before the first body byte are
// start flags and are skipped; the first flag after a body byte ends the frame. Bytes that
// arrive before the first flag belong to the body: the checksum then normally fails.
//
// A line of noise that never sends a flag must not grow the buffer without end, so a frame that
// passes the largest size an answer can have is given up as overlong.
class VQCOMM_EXPORT ResponseCollector
{
public:
    // Wire bytes between the flags, escapes included. No answer of a unit comes near this: a
    // memory read carries at most 255 bytes and the log and alarm texts a few kilobytes.
    static constexpr int MaxFrameBytes = 32 * 1024;

    // Returns true when this byte ended the frame, whole or overlong.
    bool feed(std::uint8_t byte);

    bool isComplete() const { return m_complete; }
    bool isOverlong() const { return m_overlong; }
    bool isFinished() const { return m_complete || m_overlong; }
    // An overlong frame keeps nothing, so it never verifies.
    const QByteArray &received() const { return m_received; }
    void reset();

private:
    QByteArray m_received;
    bool m_complete = false;
    bool m_overlong = false;
};
