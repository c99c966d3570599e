#pragma once

#include <QByteArray>

// Splits the byte stream from the line into framed requests and the bytes that arrive outside any
// frame (modem commands, the baud confirmation, the loader greeting). Fed one byte at a time, so
// the caller can change what it does with the stream between two bytes.
class FrameDecoder
{
public:
    enum class Event { None, Frame, Raw };

    // Longest unescaped frame accepted; anything longer is dropped up to its end flag.
    static constexpr int MaxFrame = 600;

    Event push(char byte);

    // After Event::Frame: the body without its checksum, and whether the checksum matched.
    const QByteArray &body() const { return m_body; }
    bool checksumOk() const { return m_checksumOk; }

    // After Event::Raw: the byte that arrived outside a frame.
    char raw() const { return m_raw; }

    // True while a frame has begun and not yet ended.
    bool inFrame() const { return m_state != State::Idle; }

    // Forget a half-received frame (the line went quiet in the middle of it).
    void reset();

private:
    enum class State { Idle, InFrame, Discarding };

    Event finishFrame();

    State m_state = State::Idle;
    bool m_escaped = false;
    QByteArray m_buffer;
    QByteArray m_body;
    bool m_checksumOk = false;
    char m_raw = 0;
};
