/*
 * Turns an answer body into one frame on the line. Each body byte and both checksum bytes go
 * through appendEscaped, so no flag byte can appear inside, and the flag opens and closes the
 * frame.
 */
#include "FrameEncoder.h"

#include "KorvoFrame.h"

namespace FrameEncoder {

namespace {

void appendEscaped(QByteArray &out, std::uint8_t b)
{
    if (b == KorvoFrame::End)
        out.append(char(KorvoFrame::Esc)).append(char(KorvoFrame::EscEnd));
    else if (b == KorvoFrame::Esc)
        out.append(char(KorvoFrame::Esc)).append(char(KorvoFrame::EscEsc));
    else
        out.append(char(b));
}

} // namespace

unsigned checksum(const QByteArray &body)
{
    unsigned sum = 0;
    for (char c : body)
        sum += std::uint8_t(c);
    return sum;
}

QByteArray encode(const QByteArray &body, unsigned skew)
{
    // Only the low 16 bits are sent. For example, a sum of 0x1234 with skew 1 sends 0x35 and then
    // 0x12.
    const unsigned sum = checksum(body) + skew;
    QByteArray out;
    // The worst case doubles every escaped byte, plus the two flags.
    out.reserve(body.size() * 2 + 6);
    out.append(char(KorvoFrame::End));
    for (char c : body)
        appendEscaped(out, std::uint8_t(c));
    appendEscaped(out, std::uint8_t(sum & 0xFF));
    appendEscaped(out, std::uint8_t((sum >> 8) & 0xFF));
    out.append(char(KorvoFrame::End));
    return out;
}

} // namespace FrameEncoder
