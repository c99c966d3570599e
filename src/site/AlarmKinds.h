#pragma once

#include <QString>
#include <QtGlobal>

// The kinds of alarm, one code each wherever an alarm travels: in a parsed stack entry, in the
// instruments' trigger properties, in the e-mail recipients' filters. The unit names them with
// its own type numbers in a stack entry; `fromUnitType` translates.
namespace AlarmKinds {

inline constexpr int MeterLowCritical = 3;
inline constexpr int MeterHighCritical = 4;
inline constexpr int MeterLowWarning = 6;
inline constexpr int MeterHighWarning = 7;
inline constexpr int StatusWarning = 9;
inline constexpr int StatusCritical = 10;
// No alarm: the placeholder entry of an empty stack, and a cleared trigger or active property.
inline constexpr int None = 255;

// What the active-alarm properties of the instruments show.
inline constexpr int MeterCriticalActive = 2;
inline constexpr int MeterWarningActive = 5;
inline constexpr int StatusCriticalActive = 10;
inline constexpr int StatusWarningActive = 9;

enum class Level { NoAlarm, Warning, Critical };
// What an alarm watches: a meter's reading (shown by a dial) or a status input (a lamp).
enum class Source { Unknown, Meter, Status };

struct UnitType
{
    int kind = 0;        // 0 for a type the unit has no alarm for
    QString description; // empty for such a type
    Level level = Level::NoAlarm;
    Source source = Source::Unknown;
};

// A unit type byte of a stack entry (1 to 6). Any other byte gives kind 0, or the digit's value
// for a digit character, with no description.
UnitType fromUnitType(quint8 type);

// "Meter Low Critical Alarm" and so on; empty for any other code.
QString description(int kind);

// Which of a site's six log marker texts marks this kind in a data log; -1 for none.
int logSymbolIndex(int kind);

} // namespace AlarmKinds
