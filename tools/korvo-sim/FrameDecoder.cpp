/*
 * Decodes the unit's framed protocol a byte at a time. Outside a frame, every byte other than the
 * End flag is passed up as Raw. Inside a frame, escape pairs are undone, and the frame ends at the
 * next flag, where its last two bytes are taken as a little-endian checksum of the rest. A frame
 * over MaxFrame makes the decoder discard bytes until the next flag.
 */
#include "FrameDecoder.h"

#include "KorvoFrame.h"

FrameDecoder::Event FrameDecoder::push(char byte)
{
    const auto b = static_cast<std::uint8_t>(byte);
    switch (m_state) {
    case State::Idle:
        if (b == KorvoFrame::End) {
            m_state = State::InFrame;
            m_buffer.clear();
            m_escaped = false;
            return Event::None;
        }
        m_raw = byte;
        return Event::Raw;
    case State::Discarding:
        if (b == KorvoFrame::End)
            m_state = State::Idle;
        return Event::None;
    case State::InFrame:
        break;
    }

    if (b == KorvoFrame::End) {
        // Two flags in a row are an empty frame: the second one opens the next frame.
        if (m_buffer.isEmpty() && !m_escaped)
            return Event::None;
        // An Esc just before the flag had no partner, so it is kept as a plain byte.
        if (m_escaped)
            m_buffer.append(char(KorvoFrame::Esc));
        return finishFrame();
    }
    if (m_escaped) {
        m_escaped = false;
        if (b == KorvoFrame::EscEnd)
            m_buffer.append(char(KorvoFrame::End));
        else if (b == KorvoFrame::EscEsc)
            m_buffer.append(char(KorvoFrame::Esc));
        else
            m_buffer.append(char(KorvoFrame::Esc)).append(byte); // not an escape pair: keep both as sent
    } else if (b == KorvoFrame::Esc) {
        m_escaped = true;
    } else {
        m_buffer.append(byte);
    }
    // The overlong frame is dropped; bytes up to the next flag are ignored, and that flag returns
    // to Idle rather than opening a frame.
    if (m_buffer.size() > MaxFrame) {
        m_buffer.clear();
        m_escaped = false;
        m_state = State::Discarding;
    }
    return Event::None;
}

void FrameDecoder::reset()
{
    m_state = State::Idle;
    m_escaped = false;
    m_buffer.clear();
}

FrameDecoder::Event FrameDecoder::finishFrame()
{
    m_state = State::Idle;
    m_checksumOk = false;
    m_body.clear();
    // A one-byte frame still reports Frame, with an empty body and checksumOk false.
    if (m_buffer.size() >= 2) {
        m_body = m_buffer.left(m_buffer.size() - 2);
        // The sum of the body bytes is compared with the sent value: body 01 02 followed by 03 00
        // passes.
        const unsigned sent = std::uint8_t(m_buffer.at(m_buffer.size() - 2))
                              + 256u * std::uint8_t(m_buffer.at(m_buffer.size() - 1));
        unsigned sum = 0;
        for (char c : std::as_const(m_body))
            sum += std::uint8_t(c);
        m_checksumOk = sum == sent;
    }
    m_buffer.clear();
    return Event::Frame;
}
