#pragma once

#include "HttpRequest.h"

#include <QByteArray>
#include <optional>

// The bytes of one connection's request as they arrive over several reads. The unit answers one
// request per connection: the outcome (a complete, malformed or oversized head) is given once,
// and every byte after that is dropped.
class HttpRequestBuffer
{
public:
    // Takes the bytes of one read; the outcome once there is one to answer, else nothing.
    std::optional<HttpRequest::Parse> add(const QByteArray &bytes, HttpRequest *request);

    bool answered() const { return m_answered; }

private:
    QByteArray m_received;
    bool m_answered = false;
};
