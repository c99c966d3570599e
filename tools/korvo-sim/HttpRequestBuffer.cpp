/*
 * Gathers reads until parse returns something other than Incomplete. It then marks the connection
 * answered and empties the buffer, so later reads return nothing.
 */
#include "HttpRequestBuffer.h"

std::optional<HttpRequest::Parse> HttpRequestBuffer::add(const QByteArray &bytes, HttpRequest *request)
{
    if (m_answered)
        return std::nullopt;
    m_received += bytes;
    const HttpRequest::Parse result = HttpRequest::parse(m_received, request);
    if (result == HttpRequest::Parse::Incomplete)
        return std::nullopt;
    m_answered = true;
    m_received.clear();
    return result;
}
