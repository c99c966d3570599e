#pragma once

#include <QString>
#include <optional>

// The count-and-unit byte of an event's duration and period: bits 7 and 6 the unit (Mins,
// Hours, Days, Months), bits 5 to 0 the count; and its text form, the count, a space and the
// unit name ("5 Hours").
namespace EventCountUnit {

inline constexpr int MaxCount = 63; // six bits

QString KorvoFormat2Str(quint8 value);

// The byte of a text; 0 for a text that names no unit ("--", empty). A count the six bits
// cannot hold (above 63, negative, not a whole number) gives nullopt with `error` set: masking
// it would store another count, and letting it spill would change the unit.
std::optional<quint8> encode(const QString &text, QString *error = nullptr);

// encode() for texts already checked (the records only ever hold such texts); an unusable one
// gives 0, no repeat or no duration.
quint8 EventStr2KorvoFormat(const QString &text);

// The count of a text as the grid reads it: the number before the unit name, 0 for none.
double countOf(const QString &text);

} // namespace EventCountUnit
