#pragma once

#include "FactoryImage.h"
#include "FrameEncoder.h"

#include <QByteArray>

// Requests as the program builds them: access code field, command byte, parameters.
namespace SimRequest {

inline const QByteArray MasterCode = "40617395";

// A unit as it leaves the factory with the Master code above and `expansions` chassis.
inline FactorySettings factory(int expansions = 0)
{
    FactorySettings f;
    f.computerCodes[3] = QString::fromLatin1(MasterCode);
    f.expansions = expansions;
    return f;
}

inline QByteArray body(const QByteArray &code, quint8 command, const QByteArray &params = {})
{
    QByteArray b = code.isEmpty() ? QByteArray(2, '\0') : code + '\0';
    return b + char(command) + params;
}

inline QByteArray frame(const QByteArray &code, quint8 command, const QByteArray &params = {})
{
    return FrameEncoder::encode(body(code, command, params));
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace SimRequest
