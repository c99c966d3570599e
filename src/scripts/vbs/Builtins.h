#pragma once

#include "Value.h"

#include <QList>
#include <QString>

#include <optional>

namespace korvo::vbs {

class ScriptPrompts;

// What the built-in functions keep between calls of one engine: where MsgBox and InputBox ask,
// and the state of the random number generator (Rnd repeats its last number for 0 and restarts
// a sequence for a negative argument, so the state belongs to the engine, not the process).
struct BuiltinContext
{
    ScriptPrompts *prompts = nullptr;
    quint32 rndSeed = 0x50000;  // the generator's documented start value
    float rndLast = 0.0f;       // the last number Rnd returned, for Rnd(0)
};

// A built-in takes its arguments already evaluated (by value) and returns its result, or throws
// ScriptException with the language's error number.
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
