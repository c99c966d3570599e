#pragma once

#include "vqCommExport.h"

#include <QByteArray>
#include <cstdint>

// Gathers the bytes of one answer frame as they arrive. Flags before the first body byte are
// start flags and are skipped; the first flag after a body byte ends the frame. Bytes that
// arrive before the first flag belong to the body: the checksum then normally fails.
class VQCOMM_EXPORT ResponseCollector
{
public:
    // Returns true when this byte completed the frame.
    bool feed(std::uint8_t byte);

    bool isComplete() const { return m_complete; }
    const QByteArray &received() const { return m_received; }
    void reset();

private:
    QByteArray m_received;
    bool m_complete = false;
};
