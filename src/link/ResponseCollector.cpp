#include "ResponseCollector.h"

#include "KorvoFrame.h"

bool ResponseCollector::feed(std::uint8_t byte)
{
    if (m_complete)
        return true;
    if (byte == KorvoFrame::End) {
        m_complete = !m_received.isEmpty();
        return m_complete;
    }
    m_received.append(char(byte));
    return false;
}

void ResponseCollector::reset()
{
    m_received.clear();
    m_complete = false;
}
