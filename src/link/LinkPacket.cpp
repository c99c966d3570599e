/*
 * Builds and checks the frames of the serial line. encode sums the body, escapes every body and
 * checksum byte through appendEscaped and wraps the result in End flags. verify does the reverse:
 * it unescapes, splits off the two checksum bytes and compares sums. accessCodeField and
 * requestFits shape and vet a request body before it is encoded.
 */
#include "LinkPacket.h"

#include "KorvoFrame.h"
#include "LinkError.h"

namespace LinkPacket {

using namespace KorvoFrame;

int checksum(const QByteArray &body)
{
    int sum = 0;
    for (char c : body)
        sum += std::uint8_t(c);
    return sum;
}

void appendEscaped(QByteArray &out, std::uint8_t byte)
{
    if (byte == End) {
        out.append(char(Esc));
        out.append(char(EscEnd));
    } else if (byte == Esc) {
        out.append(char(Esc));
        out.append(char(EscEsc));
    } else {
        out.append(char(byte));
    }
}

QByteArray encode(const QByteArray &body)
{
    QByteArray out;
    // In the worst case every byte doubles: 2n for the body, 4 for the two escaped checksum bytes
    // and 2 for the flags.
    out.reserve(body.size() * 2 + 6);
    out.append(char(End));
    for (char c : body)
        appendEscaped(out, std::uint8_t(c));
    const int sum = checksum(body);
    appendEscaped(out, std::uint8_t(sum & 0xFF));
    appendEscaped(out, std::uint8_t((sum >> 8) & 0xFF));
    out.append(char(End));
    return out;
}

QByteArray accessCodeField(const QByteArray &code)
{
    auto at = [&code](int i) -> char {
        if (i >= code.size())
            throw LinkError::subscriptOutOfRange();
        return code.at(i);
    };
    QByteArray field;
    int i = 0;
    // The first byte is always taken. For a code "AB" followed by a zero, the loop appends A and B
    // and stops at the zero, and the final append gives "AB\0".
    do {
        field.append(at(i));
        ++i;
    } while (i <= 16 && at(i) != 0);
    field.append('\0');
    return field;
}

bool requestFits(const QByteArray &body)
{
    const long sum = checksum(body);
    if (sum > MaxRequestSum)
        return false;
    // The checksum bytes travel through the same counted path as the body.
    const long low = sum % 256;
    const long high = sum / 256;
    return sum + low <= MaxRequestSum && sum + low + high <= MaxRequestSum;
}

QByteArray unescape(const QByteArray &escaped)
{
    const char escapedEnd[] = {char(Esc), char(EscEnd)};
    const char escapedEsc[] = {char(Esc), char(EscEsc)};
    QByteArray once = escaped;
    // End pairs are replaced before Esc pairs because the other order would turn an escaped Esc
    // followed by a plain EscEnd byte into an End.
    once.replace(QByteArray(escapedEnd, 2), QByteArray(1, char(End)));
    once.replace(QByteArray(escapedEsc, 2), QByteArray(1, char(Esc)));
    return once;
}

bool verify(const QByteArray &received, QByteArray &body)
{
    body = received;
    if (received.size() <= 2)
        return false;
    body = unescape(received);
    if (body.size() < 2)
        return false;
    // The checksum travels low byte first, so the last byte is the high one: a sum of 0x0123 ends
    // in 0x23, 0x01.
    const int expected = std::uint8_t(body.at(body.size() - 1)) * 256 + std::uint8_t(body.at(body.size() - 2));
    body.chop(2);
    return checksum(body) == expected;
}

} // namespace LinkPacket
