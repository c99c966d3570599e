#include "PollAnswer.h"

namespace {

// Reads the comma-separated fields of a poll answer from left to right.
class FieldReader
{
public:
    explicit FieldReader(const QByteArray &text) : m_text(text) {}

    bool atEnd() const { return m_done; }

    // A field of any length, up to the next comma.
    QByteArray variable()
    {
        const qsizetype comma = m_text.indexOf(',', m_pos);
        const qsizetype end = comma < 0 ? m_text.size() : comma;
        return take(end);
    }

    // A field of exactly `width` raw bytes when a separator (or the end) follows them;
    // otherwise a field up to the next comma.
    QByteArray fixed(qsizetype width)
    {
        const qsizetype end = m_pos + width;
        if (end <= m_text.size() && (end == m_text.size() || m_text.at(end) == ','))
            return take(end);
        return variable();
    }

private:
    QByteArray take(qsizetype end)
    {
        const QByteArray field = m_text.mid(m_pos, end - m_pos);
        m_pos = end + 1;
        m_done = end >= m_text.size();
        return field;
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
    bool m_done = false;
};

quint8 byteAt(const QByteArray &field, qsizetype i)
{
    return i < field.size() ? quint8(field.at(i)) : 0;
}

} // namespace

std::optional<PollAnswer> PollAnswer::parse(const QByteArray &data, quint8 hardwareId)
{
    const bool lm6 = hardwareId == 8;
    FieldReader reader(data);
    QList<QByteArray> fields;
    auto next = [&](qsizetype width) {
        if (!reader.atEnd())
            fields << (width > 0 ? reader.fixed(width) : reader.variable());
    };

    for (int i = 0; i < ChannelsPerGroup; ++i)
        next(0);
    if (lm6)
        next(0);      // temperature
    next(1);          // lamps
    next(lm6 ? 1 : 2); // relays
    next(1);          // alarm counter
    next(0);          // clock
    next(1);          // flags
    if (!lm6)
        next(2);      // changed address

    if (fields.size() < MinimumFields)
        return std::nullopt;

    PollAnswer answer;
    answer.fieldCount = int(fields.size());
    answer.readings = fields.mid(0, ChannelsPerGroup);
    int at = ChannelsPerGroup;
    if (lm6)
        answer.temperature = fields.value(at++);
    const QByteArray leds = fields.value(at++);
    QByteArray relays = fields.value(at++);
    if (lm6)
        relays.append('\0');
    else if (relays.isEmpty())
        relays = QByteArray(2, '\0');
    answer.leds = byteAt(leds, 0);
    answer.lowerRelays = byteAt(relays, 0);
    answer.raiseRelays = relays.isEmpty() ? 0 : quint8(relays.at(relays.size() - 1));
    answer.alarmCounter = byteAt(fields.value(at++), 0);
    answer.clock = fields.value(at++);
    if (at < fields.size()) {
        answer.hasFlags = true;
        answer.flags = byteAt(fields.value(at++), 0);
    }
    if (!lm6 && fields.size() == 14) {
        const QByteArray address = fields.value(at);
        answer.hasChangedAddress = address.size() >= 2;
        answer.changedHigh = byteAt(address, 0);
        answer.changedLow = byteAt(address, 1);
    }
    return answer;
}
