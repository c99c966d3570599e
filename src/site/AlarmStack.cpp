/*
 * Turns a unit's alarm answers into what the viewer shows. `parse` reads a serial stack text of
 * 3-byte entries into merged `AlarmEntry` items, and `describe` joins their descriptions for a
 * channel, a poll group or the whole stack. `WebAlarmList::fromPage` rebuilds that same byte
 * layout from the web server's page values. `ActiveAlarms::fromBitmaps` spreads a poll group's
 * four bitmap bytes into per-channel active codes.
 */
#include "AlarmStack.h"

#include "WebMetersPage.h"

#include <QStringList>
#include <algorithm>
#include <limits>

AlarmStack AlarmStack::parse(const QByteArray &text)
{
    AlarmStack stack;
    const qsizetype whole = text.size() / 3;
    // `count` holds every whole entry the unit sent, merged ones included, so 9 bytes give 3 even
    // if two of them merge; it is capped at the `qint16` maximum.
    stack.count = qint16(std::min<qsizetype>(whole, std::numeric_limits<qint16>::max()));
    for (qsizetype i = 0; i < whole; ++i) {
        const quint8 number = quint8(text.at(3 * i));
        const quint8 channel = quint8(text.at(3 * i + 1));
        const AlarmKinds::UnitType type = AlarmKinds::fromUnitType(quint8(text.at(3 * i + 2)));
        // `std::max` on `Level` relies on its order `NoAlarm` < `Warning` < `Critical`. A merged
        // entry still raises the level.
        stack.level = std::max(stack.level, type.level);

        // Entries merge on channel and kind, so types with no alarm (kind 0) on one channel fold
        // into one entry. For example, (5, ch 2, kind 3) then (4, ch 2, kind 3) give numbers
        // "5,4".
        auto same = std::find_if(stack.entries.begin(), stack.entries.end(), [&](const AlarmEntry &e) {
            return e.channel == channel && e.kind == type.kind;
        });
        if (same != stack.entries.end()) {
            same->alarmNumbers += QLatin1Char(',') + QString::number(number);
            continue;
        }
        const AlarmEntry entry{channel, type.kind, QString::number(number), type.description, type.source};
        // The first real entry overwrites the placeholder. Its numbers text is never empty, so
        // `isEmpty` is false from then on.
        if (stack.isEmpty())
            stack.entries.front() = entry;
        else
            stack.entries.append(entry);
    }
    return stack;
}

QString AlarmStack::describe(Scope scope, int value) const
{
    if (count == 0)
        return QString();
    QStringList texts;
    for (const AlarmEntry &e : entries) {
        // A group is eight channels, so channel 13 falls in group 1 (13 / 8).
        const bool inScope = scope == Scope::All || (scope == Scope::Channel && e.channel == value)
                             || (scope == Scope::Group && e.channel / 8 == value);
        if (inScope)
            texts << e.description;
    }
    return texts.join(QStringLiteral(", "));
}

WebAlarmList WebAlarmList::fromPage(const WebMetersPage &page)
{
    const int count = page.number(QStringLiteral("stack"));
    const QList<int> numbers = page.numbers(QStringLiteral("aid"));
    const QList<int> channels = page.numbers(QStringLiteral("ach"));
    const QList<int> types = page.numbers(QStringLiteral("anum"));
    // Only as many entries as the shortest of the three lists can be built.
    const qsizetype described = std::min({numbers.size(), channels.size(), types.size()});
    if (count > described)
        return {QByteArray(), QStringLiteral("the page lists %1 alarms but describes %2").arg(count).arg(described)};
    WebAlarmList list;
    for (int i = 0; i < count; ++i) {
        // A type of 0 or below is a gap: it writes no bytes, so the text may hold fewer entries
        // than `count`.
        if (types[i] <= 0)
            continue;
        // Bytes go in the order `parse` reads them: number, channel, type. One value outside 0 to
        // 255 drops the whole text and returns only the error.
        for (int value : {numbers[i], channels[i], types[i]}) {
            if (value < 0 || value > 255)
                return {QByteArray(), QStringLiteral("alarm value %1 does not fit in a byte").arg(value)};
            list.text += char(value);
        }
    }
    return list;
}

ActiveAlarms ActiveAlarms::fromBitmaps(const QByteArray &fourBytes)
{
    ActiveAlarms active;
    // A byte past the end of the input reads as all bits clear, so a short answer leaves those
    // channels at `None`.
    auto bit = [&fourBytes](int byte, int b) { return byte < fourBytes.size() && (quint8(fourBytes.at(byte)) >> b) & 1; };
    for (int b = 0; b < 8; ++b) {
        const bool meterCritical = bit(0, b);
        const bool meterWarning = bit(1, b);
        const bool statusCritical = bit(2, b);
        const bool statusWarning = bit(3, b);
        // The warning bit is tested first, so a channel with both bits set shows the warning code.
        active.meter[size_t(b)] = meterWarning    ? AlarmKinds::MeterWarningActive
                                  : meterCritical ? AlarmKinds::MeterCriticalActive
                                                  : AlarmKinds::None;
        active.status[size_t(b)] = statusWarning    ? AlarmKinds::StatusWarningActive
                                   : statusCritical ? AlarmKinds::StatusCriticalActive
                                                    : AlarmKinds::None;
    }
    return active;
}
