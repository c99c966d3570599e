/*
 * Turns the unit's reply to a firmware request into a code and a message, looking only at the
 * reply's first byte. "k" is success. The other known letters give 254 down to 248, any other
 * letter gives 156, and an empty reply gives NoAnswer.
 */
#include "FWResponse.h"

namespace FWResponse {

Class classify(const QByteArray &reply)
{
    if (reply.isEmpty())
        return {NoAnswer, QStringLiteral("Error reading comm device, unable to communicate on selected COM port")};
    // Bytes after the first are ignored, so "kx" still counts as success.
    switch (reply.at(0)) {
    case 'k':
        return {Success, QString()};
    case 'c':
        return {254, QStringLiteral("Invalid command")};
    case 'l':
        return {253, QStringLiteral("Access level does not allow this command to execute")};
    case 'n':
        return {252, QStringLiteral("Not enough data sent")};
    case 'p':
        return {251, QStringLiteral("Invalid password")};
    case 's':
        return {250, QStringLiteral("Invalid checksum")};
    case 't':
        return {249, QStringLiteral("Command timeout")};
    case 'x':
        return {248, QStringLiteral("Invalid data")};
    default:
        return {156, QStringLiteral("Unknown response")};
    }
}

} // namespace FWResponse
