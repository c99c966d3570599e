#pragma once

#include <QByteArray>
#include <array>

class QIODevice;

// The readable record at the start of an enciphered file (and of the users file): seven texts
// whose meaning each kind of file chooses, then four signed 32-bit numbers. Texts hold one byte
// per character; each is stored as a 16-bit length, low byte first, and its bytes.
struct ContainerHeader
{
    static constexpr int TextCount = 7;
    static constexpr int IntegerCount = 4;

    std::array<QByteArray, TextCount> texts;
    std::array<qint32, IntegerCount> integers{};

    // False, having written part of the record at most, when a text is longer than 65535 bytes
    // or the device takes less than the whole record.
    bool write(QIODevice &device) const;
    // False when the device ends inside the record; the fields read so far are kept.
    bool read(QIODevice &device);
};
