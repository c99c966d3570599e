/*
 * Gathers the simulated unit's observable state into one JSON object for tests. toJson reads
 * SimUnit's memory, variant, channels, alarms, clock, voice pages, flash, fuses and logs, plus the
 * line's mode and recovery flag. The helpers above it turn byte arrays into lowercase hex, alarm
 * stacks into numbered entry lists, and the flash into its written 256-byte blocks.
 */
#include "StateDump.h"

#include "SimUnit.h"
#include "UnitLine.h"

#include <QJsonArray>

namespace StateDump {

namespace {

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Numbers entries as the unit does: the first (newest) entry gets the highest number, so three
// entries come out numbered 3, 2, 1.
QJsonArray stack(const QList<UnitAlarms::Entry> &entries)
{
    QJsonArray out;
    const int count = int(entries.size());
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{{QStringLiteral("number"), count - i},
                               {QStringLiteral("channel"), entries[i].channel},
                               {QStringLiteral("type"), entries[i].type}});
    return out;
}

// Command mode is reported as "modem", and Restarting, like any value outside the listed cases,
// falls through to "restarting".
QString modeName(UnitLine::Mode mode)
{
    switch (mode) {
    case UnitLine::Mode::Command:
        return QStringLiteral("modem");
    case UnitLine::Mode::Data:
        return QStringLiteral("data");
    case UnitLine::Mode::Voice:
        return QStringLiteral("voice");
    case UnitLine::Mode::Loader:
        return QStringLiteral("loader");
    case UnitLine::Mode::Restarting:
        break;
    }
    return QStringLiteral("restarting");
}

// The written parts of the flash, in blocks of 256 bytes; erased blocks are left out.
QJsonArray flashBlocks(const QByteArray &flash)
{
    QJsonArray out;
    // Each block is compared with erased bytes (0xFF). The last block may be shorter than 256, so
    // only the matching prefix of the erased block is used: a 600-byte flash gives blocks at 0,
    // 256 and 512, the last of 88 bytes.
    const QByteArray erased(256, char(0xFF));
    for (qsizetype at = 0; at < flash.size(); at += 256) {
        const QByteArray block = flash.mid(at, 256);
        if (block != erased.left(block.size()))
            out.append(QJsonObject{{QStringLiteral("address"), int(at)}, {QStringLiteral("data"), hex(block)}});
    }
    return out;
}

// QJsonArray::fromVariantList takes variants, so the played page numbers are wrapped one by one.
QVariantList toVariants(const QList<int> &numbers)
{
    QVariantList list;
    for (int n : numbers)
        list.append(n);
    return list;
}

} // namespace

QJsonObject toJson(SimUnit &unit, const UnitLine &line)
{
    UnitMemory &memory = unit.memory();
    const UnitVariant &v = memory.variant();
    QJsonArray channels;
    // Only channels in the groups present are dumped, capped by the channel count, and numbered
    // from 1: 32 channels with 2 groups give channels 1 to 16.
    for (int c = 0; c < std::min(unit.channels().count(), unit.groups() * 8); ++c) {
        const UnitChannels &ch = unit.channels();
        channels.append(QJsonObject{
            {QStringLiteral("channel"), c + 1},
            {QStringLiteral("meter"), double(ch.meter(c))},
            {QStringLiteral("wave"), ch.waveform(c).text()},
            {QStringLiteral("status"), ch.led(c)},
            {QStringLiteral("raise"), ch.raise(c)},
            {QStringLiteral("lower"), ch.lower(c)},
        });
    }
    QJsonObject voice;
    for (auto it = unit.voicePages().cbegin(); it != unit.voicePages().cend(); ++it)
        voice.insert(QString::number(it.key()), hex(it.value()));
    QJsonObject fuses;
    for (auto it = unit.fuses().cbegin(); it != unit.fuses().cend(); ++it)
        fuses.insert(QString::number(it.key()), it.value());

    // Each logged write is listed by place, address and length, with "ee" for the EEPROM and "see"
    // for any other place.
    QJsonArray writes;
    for (const SimUnit::MemoryWrite &w : unit.writeLog())
        writes.append(QJsonObject{
            {QStringLiteral("memory"), w.memory == MemoryPlace::EEPROM ? QStringLiteral("ee") : QStringLiteral("see")},
            {QStringLiteral("address"), w.address},
            {QStringLiteral("length"), w.length},
        });

    // The firmware text keeps only its first two dot-separated fields, so "2.14.7" becomes "2.14".
    // The event area is read from wherever the variant places it.
    return QJsonObject{
        {QStringLiteral("variant"), v.name},
        {QStringLiteral("writes"), writes},
        {QStringLiteral("firmware"), QString::fromLatin1(unit.firmwareText()).section(QLatin1Char('.'), 0, 1)},
        {QStringLiteral("line"), modeName(line.mode())},
        {QStringLiteral("recovery"), line.inRecovery()},
        {QStringLiteral("eeprom"), hex(memory.read(MemoryPlace::EEPROM, 0, UnitMemory::EEPROMSize))},
        {QStringLiteral("seeprom"), hex(memory.read(MemoryPlace::SEEPROM, 0, UnitMemory::SEEPROMSize))},
        {QStringLiteral("eventArea"), hex(memory.read(v.eventArea.memory, v.eventArea.address, v.eventAreaSize))},
        {QStringLiteral("alarmCounter"), unit.alarms().counter()},
        {QStringLiteral("newStack"), stack(unit.alarms().newStack())},
        {QStringLiteral("savedStack"), stack(unit.alarms().savedStack())},
        {QStringLiteral("channels"), channels},
        {QStringLiteral("clock"), QString::fromLatin1(unit.clock().text())},
        {QStringLiteral("voicePages"), voice},
        {QStringLiteral("flash"), flashBlocks(unit.flash())},
        {QStringLiteral("fuses"), fuses},
        {QStringLiteral("played"), QJsonArray::fromVariantList(toVariants(unit.playedPages()))},
        {QStringLiteral("x10"), QJsonArray::fromStringList(unit.x10Operations())},
    };
}

} // namespace StateDump
