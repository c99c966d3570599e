#pragma once

#include "SimProcess.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <utility>

// The simulated unit's EEPROM out of a fresh dump, and where two copies of it differ.
namespace SimMemory {

inline QByteArray eeprom(SimProcess &sim)
{
    return QByteArray::fromHex(sim.dump().value(QStringLiteral("eeprom")).toString().toLatin1());
}

// [first, end) ranges of the bytes that differ.
inline QList<std::pair<int, int>> changes(const QByteArray &before, const QByteArray &after)
{
    QList<std::pair<int, int>> ranges;
    for (int i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before.at(i) == after.at(i))
            continue;
        if (!ranges.isEmpty() && ranges.back().second == i)
            ranges.back().second = i + 1;
        else
            ranges.append({i, i + 1});
    }
    return ranges;
}

// Whether every changed byte lies inside one of the allowed [first, end) ranges.
inline bool onlyInside(const QByteArray &before, const QByteArray &after, const QList<std::pair<int, int>> &allowed)
{
    for (int i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before.at(i) == after.at(i))
            continue;
        bool inside = false;
        for (const auto &[first, end] : allowed)
            inside = inside || (i >= first && i < end);
        if (!inside)
            return false;
    }
    return true;
}

} // namespace SimMemory
