#pragma once

#include <QString>

// The count-and-unit byte of an event's duration and period: bits 7 and 6 the unit (Mins,
// Hours, Days, Months), bits 5 to 0 the count; and its text form, the count, a space and the
// unit name ("5 Hours").
namespace EventCountUnit {

QString KorvoFormat2Str(quint8 value);

// 0 for a text that names no unit ("--", empty); a count outside 0 to 63 keeps its low six bits.
quint8 EventStr2KorvoFormat(const QString &text);

} // namespace EventCountUnit
