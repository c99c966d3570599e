#pragma once

#include "AlarmKinds.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

// One alarm of a unit's stack: every stack entry of one channel and kind merged.
struct AlarmEntry
{
    quint8 channel = 0; // 0-based
    int kind = AlarmKinds::None;
    // The unit's numbers of the merged entries, "5,4", in stack order.
    QString alarmNumbers;
    QString description;
    // What raised it; a unit type byte the program does not know raises nothing it shows.
    AlarmKinds::Source source = AlarmKinds::Source::Unknown;
};

// One of a unit's two alarm stacks (new: not yet acknowledged; saved: acknowledged), as the
// unit sent it: 3 bytes per entry (alarm number, channel, unit type).
struct AlarmStack
{
    // How many entries the unit sent; the viewer addresses an entry by this count minus its number.
    qint16 count = 0;
    // Never empty: a stack without alarms holds one placeholder (kind None, no numbers).
    QList<AlarmEntry> entries{AlarmEntry{}};
    // The highest level among the entries the unit sent.
    AlarmKinds::Level level = AlarmKinds::Level::NoAlarm;

    bool isEmpty() const { return entries.front().alarmNumbers.isEmpty(); }

    // Reads a stack text (the answer without its status letter). Only whole 3-byte entries are
    // read: a trailing part of one is a cut answer and is left alone.
    static AlarmStack parse(const QByteArray &text);

    enum class Scope { Channel, Group, All };
    // The descriptions of the entries of a channel, of a poll group of eight channels or of all,
    // joined with ", "; empty when the unit sent no entry.
    QString describe(Scope scope, int value = 0) const;
};

class WebMetersPage;

// The new stack as a unit's web server lists it on its status page ("stack", then per entry
// "aid", "ach" and "anum"), in the form of the stack text a serial line carries; entries whose
// type is 0 are gaps and left out. `error` says why a page that contradicts itself gave no text.
struct WebAlarmList
{
    QByteArray text;
    QString error;

    static WebAlarmList fromPage(const WebMetersPage &page);
};

// The four active-alarm bytes of a poll group (meter critical, meter warning, status critical,
// status warning; bit b for channel group*8 + b) as the instruments show them: per channel the
// meter's and the lamp's active-alarm code. A channel with both bits of a pair shows the warning.
struct ActiveAlarms
{
    std::array<int, 8> meter{};
    std::array<int, 8> status{};

    static ActiveAlarms fromBitmaps(const QByteArray &fourBytes);
};
