/*
 * Turns channel readings and status lamps into alarms. evaluate compares each present channel with
 * its limits from UnitMemory, times how long each of six conditions has held, and pushes newly
 * validated ones onto the new stack. Both stacks keep the newest entry first, bounded by Capacity.
 * Every change to the new stack goes through newStackChanged so the poll counter moves.
 * activeBitmaps reports validated conditions per group of eight channels.
 */
#include "UnitAlarms.h"

#include "UnitChannels.h"
#include "UnitMemory.h"

namespace {

struct Kind
{
    quint8 condition;
    quint8 type;
};
// Each condition bit paired with the alarm type it pushes. evaluate walks this table in order, so
// within one channel and one call a low warning is pushed before a high warning, and so on.
constexpr Kind Kinds[6] = {
    {1, UnitAlarms::MeterLowWarning}, {2, UnitAlarms::MeterHighWarning}, {4, UnitAlarms::MeterLowCritical},
    {8, UnitAlarms::MeterHighCritical}, {16, UnitAlarms::StatusWarning}, {32, UnitAlarms::StatusCritical},
};

} // namespace

UnitAlarms::UnitAlarms(int channels)
    : m_active(std::size_t(channels), 0)
    , m_held(std::size_t(channels), std::array<double, 6>{})
{
}

quint8 UnitAlarms::conditionsNow(const UnitMemory &memory, const UnitChannels &channels, int c)
{
    const UnitVariant &v = memory.variant();
    const quint8 enable = memory.byte(v.channelAlarm, c);
    // Nothing is tested unless bit 0x08 of the operation mode and bit 0x80 of the channel's alarm
    // byte are both set. Bits 0x01 to 0x10 of that byte then enable the single tests.
    if (!(memory.byte(v.operationMode) & 0x08) || !(enable & 0x80))
        return 0;
    quint8 now = 0;
    const float reading = channels.meter(c);
    if ((enable & 0x01) && reading < memory.unitFloat(v.lowWarning, c))
        now |= LowW;
    if ((enable & 0x02) && reading > memory.unitFloat(v.highWarning, c))
        now |= HighW;
    if ((enable & 0x04) && reading < memory.unitFloat(v.lowCritical, c))
        now |= LowC;
    if ((enable & 0x08) && reading > memory.unitFloat(v.highCritical, c))
        now |= HighC;
    // A status alarm needs a status input on that channel and a lamp matching the configured alarm
    // level. The channel's type bit makes it critical when set and a warning otherwise.
    if ((enable & 0x10) && c < v.statusInputs && channels.led(c) == memory.channelBit(v.statusAlarmLevel, c))
        now |= memory.channelBit(v.statusAlarmType, c) ? StatC : StatW;
    return now;
}

QList<UnitAlarms::Entry> UnitAlarms::evaluate(const UnitMemory &memory, const UnitChannels &channels, int groups,
                                              double elapsed)
{
    const double validation = memory.timer(memory.variant().alarmValidationTimer);
    // Channels beyond the present groups are evaluated with no conditions, so their active alarms
    // end and leave the new stack.
    const int present = std::min(groups * 8, int(m_active.size()));
    QList<Entry> raised;
    for (int c = 0; c < int(m_active.size()); ++c) {
        const quint8 now = c < present ? conditionsNow(memory, channels, c) : 0;
        quint8 &active = m_active[std::size_t(c)];
        for (int k = 0; k < 6; ++k) {
            const Kind &kind = Kinds[k];
            double &held = m_held[std::size_t(c)][std::size_t(k)];
            const Entry entry{quint8(c), kind.type};
            if (!(now & kind.condition)) {
                // Resetting held means any break in a condition restarts its validation from zero.
                held = 0;
                if (active & kind.condition) {
                    active &= quint8(~kind.condition);
                    // Only the new stack loses the entry; a copy already moved to the saved stack
                    // stays.
                    removeNew(entry);
                }
                continue;
            }
            // held accumulates unit time. With a validation time of 5 and 2 seconds per call, the
            // condition is pushed on the third call (held 6). The active bit then keeps it from
            // being pushed again while it lasts.
            held += elapsed;
            if (!(active & kind.condition) && held >= validation) {
                active |= kind.condition;
                raise(entry);
                raised.append(entry);
            }
        }
    }
    return raised;
}

void UnitAlarms::removeNew(Entry entry)
{
    const qsizetype before = m_new.size();
    m_new.removeIf([&](const Entry &e) { return e.channel == entry.channel && e.type == entry.type; });
    // The counter moves only when an entry actually went.
    if (m_new.size() != before)
        newStackChanged();
}

bool UnitAlarms::clearNew(int channel)
{
    const qsizetype before = m_new.size();
    // A negative channel matches every entry.
    m_new.removeIf([&](const Entry &e) { return channel < 0 || e.channel == channel; });
    if (m_new.size() == before)
        return false;
    newStackChanged();
    return true;
}

void UnitAlarms::raise(Entry entry)
{
    push(m_new, entry);
    newStackChanged();
}

void UnitAlarms::push(QList<Entry> &stack, Entry entry)
{
    // Newest at the front; once the list passes Capacity, the oldest entry at the back is dropped.
    stack.prepend(entry);
    if (stack.size() > Capacity)
        stack.removeLast();
}

QByteArray UnitAlarms::stackText(const QList<Entry> &stack)
{
    QByteArray text;
    const int count = int(stack.size());
    for (int i = 0; i < count; ++i)
        text.append(char(count - i)).append(char(stack[i].channel)).append(char(stack[i].type));
    return text;
}

bool UnitAlarms::moveToSaved(int index)
{
    if (index < 0 || index >= m_new.size())
        return false;
    // takeAt removes the entry from the new stack before it is pushed to the front of the saved
    // stack.
    push(m_saved, m_new.takeAt(index));
    newStackChanged();
    return true;
}

bool UnitAlarms::deleteNew(int index)
{
    if (index < 0 || index >= m_new.size())
        return false;
    m_new.removeAt(index);
    newStackChanged();
    return true;
}

bool UnitAlarms::deleteSaved(int index)
{
    if (index < 0 || index >= m_saved.size())
        return false;
    m_saved.removeAt(index);
    // The saved stack does not feed the counter, so the counter is left alone.
    return true;
}

void UnitAlarms::acknowledgeAll()
{
    // Oldest first, so the saved stack keeps the order in which the alarms came.
    while (!m_new.isEmpty())
        push(m_saved, m_new.takeLast());
    newStackChanged();
}

void UnitAlarms::deleteAll()
{
    m_new.clear();
    m_saved.clear();
    newStackChanged();
}

void UnitAlarms::newStackChanged()
{
    // An empty new stack always reads 0, whatever the sequence.
    if (m_new.isEmpty()) {
        m_counter = 0;
        return;
    }
    // Never 0 (that means "no alarms") and never the field separator of a poll answer.
    do
        ++m_sequence;
    while (m_sequence == 0 || m_sequence == ',');
    // The loop above skips 0 and ',' as the byte wraps: from 255 it goes to 1, and from 43
    // straight to 45.
    m_counter = m_sequence;
}

QByteArray UnitAlarms::activeBitmaps(int group) const
{
    // Four bytes, in order: meter critical, meter warning, status critical, status warning. Bit n
    // stands for channel group * 8 + n, so bit 2 of group 1 is channel 10, and channels past the
    // end leave their bits clear.
    QByteArray out(4, '\0');
    for (int bit = 0; bit < 8; ++bit) {
        const int c = group * 8 + bit;
        if (c < 0 || c >= int(m_active.size()))
            continue;
        const quint8 a = m_active[std::size_t(c)];
        const char mask = char(1u << bit);
        if (a & (LowC | HighC))
            out[0] = char(out[0] | mask);
        if (a & (LowW | HighW))
            out[1] = char(out[1] | mask);
        if (a & StatC)
            out[2] = char(out[2] | mask);
        if (a & StatW)
            out[3] = char(out[3] | mask);
    }
    return out;
}
