#pragma once

#include <QByteArray>
#include <QString>

// What the unit's answer to a firmware request means, by its status letter.
namespace FWResponse {

inline constexpr int Success = 1;
inline constexpr int NoAnswer = 0;

struct Class
{
    int code = NoAnswer;
    QString message; // empty for success
};

Class classify(const QByteArray &reply);

} // namespace FWResponse
