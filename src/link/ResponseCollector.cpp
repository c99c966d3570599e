/*
 * Accumulates one answer frame byte by byte: feed skips leading flags and stores body bytes until
 * the closing flag or the size cap, and reset readies it for the next frame.
 */
#include "ResponseCollector.h"

#include "KorvoFrame.h"

bool ResponseCollector::feed(std::uint8_t byte)
{
    if (isFinished())
        return true;
    if (byte == KorvoFrame::End) {
        m_complete = !m_received.isEmpty();
        return m_complete;
    }
    if (m_received.size() >= MaxFrameBytes) {
        m_overlong = true;
        m_received.clear();
        return true;
    }
    m_received.append(char(byte));
    return false;
}

void ResponseCollector::reset()
{
    m_received.clear();
    m_complete = false;
    m_overlong = false;
}
