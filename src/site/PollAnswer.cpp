#include "PollAnswer.h"

namespace {

// The layout of a poll answer: 0 = a text field up to the next comma, n > 0 = a field of n raw
// bytes (which may be empty, or of another width, on units that send less).
QList<int> layoutOf(bool lm6)
{
    QList<int> widths(PollAnswer::ChannelsPerGroup, 0);
    if (lm6)
        widths << 0 << 1 << 1 << 1 << 0 << 1;
    else
        widths << 1 << 2 << 1 << 0 << 1 << 2;
    return widths;
}

// Splits the answer into fields by its layout. Raw-byte fields are tried at their full width,
// then empty; the first reading that ends exactly at the end of the answer wins. Only when none
// does are raw-byte fields also read up to the next comma (units that send other widths), and
// without any fitting reading the answer is split at every comma.
class FieldSplitter
{
public:
    FieldSplitter(const QByteArray &text, QList<int> widths) : m_text(text), m_widths(std::move(widths)) {}

    QList<QByteArray> split()
    {
        QList<QByteArray> fields;
        for (bool exactWidths : {true, false}) {
            m_exactWidths = exactWidths;
            m_steps = 0;
            if (from(0, 0, fields))
                return fields;
        }
        return m_text.split(',');
    }

private:
    bool separatorAt(qsizetype at) const { return at == m_text.size() || (at < m_text.size() && m_text.at(at) == ','); }

    // Reads field `index` starting at `at`; true when the rest of the answer fits the layout.
    bool from(int index, qsizetype at, QList<QByteArray> &fields)
    {
        if (++m_steps > 4096 || index >= m_widths.size())
            return false;
        const int width = m_widths.at(index);
        const qsizetype comma = m_text.indexOf(',', at);
        const qsizetype textEnd = comma < 0 ? m_text.size() : comma;
        QList<qsizetype> ends;
        if (width > 0 && separatorAt(at + width))
            ends << at + width;
        if (width > 0 && separatorAt(at) && !ends.contains(at))
            ends << at;
        if ((width == 0 || !m_exactWidths) && !ends.contains(textEnd))
            ends << textEnd;
        for (qsizetype end : ends) {
            fields << m_text.mid(at, end - at);
            if (end >= m_text.size() ? index + 1 >= PollAnswer::MinimumFields : from(index + 1, end + 1, fields))
                return true;
            fields.removeLast();
        }
        return false;
    }

    const QByteArray &m_text;
    QList<int> m_widths;
    int m_steps = 0;
    bool m_exactWidths = true;
};

quint8 byteAt(const QByteArray &field, qsizetype i)
{
    return i < field.size() ? quint8(field.at(i)) : 0;
}

} // namespace

std::optional<PollAnswer> PollAnswer::parse(const QByteArray &data, quint8 hardwareId)
{
    const bool lm6 = hardwareId == 8;
    const QList<QByteArray> fields = FieldSplitter(data, layoutOf(lm6)).split();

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
