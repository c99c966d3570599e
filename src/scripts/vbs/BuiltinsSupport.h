#pragma once

#include "Builtins.h"

#include <span>

namespace korvo::vbs::builtins {

[[noreturn]] void invalidArgument(); // 5
[[noreturn]] void overflow();        // 6
[[noreturn]] void outOfRange();      // 9
[[noreturn]] void typeMismatch();    // 13
[[noreturn]] void invalidNull();     // 94

// Refuses (error 7) a string the built-ins would build beyond what any script needs, so that a
// typo like Space(1E9) stops the script instead of the program.
void checkLength(qint64 length);

// Whether optional argument i was passed (not left out at the end or skipped in the middle).
bool given(const QList<Value> &args, int i);
// Optional argument i as a Long, or fallback when it was left out.
int optionalInt(const QList<Value> &args, int i, int fallback);
bool optionalBool(const QList<Value> &args, int i, bool fallback);
// A compare argument: 0 binary (the default), 1 text; anything else is error 5.
Qt::CaseSensitivity compareMode(const QList<Value> &args, int i);
// A firstdayofweek argument: 1 Sunday ... 7 Saturday, 0 the locale's first day.
int firstDayOfWeek(const QList<Value> &args, int i, int fallback = 1);
// A firstweekofyear argument: 1 the week of 1 January (also for 0), 2 four days, 3 a full week.
int firstWeekOfYear(const QList<Value> &args, int i);

// A date argument as its serial (CDate's rules); 6 when it lies outside the years 100 to 9999.
double dateArgument(const Value &v);

// Each family's functions; Builtins.cpp joins them into one table.
std::span<const Builtin> mathBuiltins();
std::span<const Builtin> stringBuiltins();
std::span<const Builtin> formatBuiltins();
std::span<const Builtin> dateBuiltins();
std::span<const Builtin> conversionBuiltins();
std::span<const Builtin> inspectionBuiltins();
std::span<const Builtin> promptBuiltins();

} // namespace korvo::vbs::builtins
