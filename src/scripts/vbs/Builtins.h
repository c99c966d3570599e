#pragma once

#include "Value.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace korvo::vbs {

class ScriptPrompts;

// What the built-in functions keep between calls of one engine: where MsgBox and InputBox ask,
// and the state of the random number generator (Rnd(0) repeats its last number and a negative
// argument restarts a sequence, so the state belongs to the engine, not the process).
struct BuiltinContext
{
    ScriptPrompts *prompts = nullptr;
    // What Date, Time, Now and Timer read: the program's clock, or the system's when empty.
    std::function<QDateTime()> clock;
    // The generator's 24-bit state; the last number Rnd gave is this over 2^24.
    quint32 rndSeed = 0x50000;
};

// A built-in takes its arguments already evaluated (by value) and returns its result, or throws
// ScriptException with the language's error number. Optional arguments left out at the end are
// not in the list; one left out in the middle (MsgBox "Hi", , "Title") is a Value of type Error.
using BuiltinFn = Value (*)(BuiltinContext &, const QList<Value> &);

struct Builtin
{
    const char *name;
    int minArgs;
    int maxArgs;
    BuiltinFn fn;
};

// The built-in function of that name, matched without regard to case; nullptr if none.
const Builtin *findBuiltin(const QString &name);

// The value of a vb constant (vbCrLf, vbYesNo, vbSunday ...), matched without regard to case.
std::optional<Value> findConstant(const QString &name);

} // namespace korvo::vbs
