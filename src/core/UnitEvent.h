#pragma once

#include <QDateTime>
#include <QString>
#include <array>

// One entry of the unit's event schedule as the program keeps it.
struct UnitEvent
{
    static constexpr int ActionBytes = 14; // seven steps of command byte and parameter byte
    static constexpr quint8 EnabledValue = 255;

    quint8 Enabled = 0;  // 255 enabled, 0 disabled
    QString Duration;    // count-and-unit text ("5 Hours"); empty, "--" or a zero count: none
    QString Period;      // count-and-unit text; empty, "--" or a zero count: one-shot
    QDateTime TimeDate;  // first start; a null date counts as 01-01-2000 00:00, year 2000 means every year
    std::array<quint8, ActionBytes> Action{};
};
