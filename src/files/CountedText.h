#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>
#include <optional>

// A text in a binary file: a count in two bytes, low byte first, then the text's bytes, one per
// character. The users file and the enciphered container's header count the bytes; the export
// file counts them less one, as none of its records is empty, so a record may hold 65536 bytes.
class CountedText
{
public:
    enum class Count { Bytes, BytesLessOne };

    explicit constexpr CountedText(Count count) : m_lessOne(count == Count::BytesLessOne ? 1 : 0) {}

    // The longest text the count can hold.
    constexpr qsizetype maxLength() const { return 0xFFFF + m_lessOne; }

    // Appends the count and the text; false, appending nothing, when the count cannot hold the
    // text's length.
    bool append(QByteArray &out, const QByteArray &text) const
    {
        if (text.size() < m_lessOne || text.size() > maxLength())
            return false;
        char count[CountBytes];
        qToLittleEndian(quint16(text.size() - m_lessOne), count);
        out.append(count, CountBytes).append(text);
        return true;
    }

    // The text at pos, and pos moved past it; nothing, pos unchanged, when the bytes end inside
    // the count or the text.
    std::optional<QByteArray> read(const QByteArray &bytes, qsizetype &pos) const
    {
        if (bytes.size() - pos < CountBytes)
            return std::nullopt;
        const qsizetype length = lengthOf(bytes.constData() + pos);
        if (bytes.size() - pos - CountBytes < length)
            return std::nullopt;
        const QByteArray text = bytes.mid(pos + CountBytes, length);
        pos += CountBytes + length;
        return text;
    }

    // The next text on the device; nothing when the device ends inside the count or the text.
    std::optional<QByteArray> read(QIODevice &device) const
    {
        const QByteArray count = device.read(CountBytes);
        if (count.size() < CountBytes)
            return std::nullopt;
        const qsizetype length = lengthOf(count.constData());
        QByteArray text = device.read(length);
        if (text.size() != length)
            return std::nullopt;
        return text;
    }

private:
    static constexpr int CountBytes = 2;

    qsizetype lengthOf(const char *count) const { return qsizetype(qFromLittleEndian<quint16>(count)) + m_lessOne; }

    qsizetype m_lessOne;
};
