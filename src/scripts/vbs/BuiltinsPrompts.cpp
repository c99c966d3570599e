// MsgBox InputBox: asked through the engine's ScriptPrompts. Without prompts (a test, a formula)
// MsgBox answers OK and InputBox an empty string, so a script never waits on nobody.

#include "BuiltinsSupport.h"
#include "Engine.h"

namespace korvo::vbs::builtins {

namespace {

constexpr int vbOK = 1;

QString optionalText(const QList<Value> &args, int i)
{
    return given(args, i) ? args[i].toString() : QString();
}

Value msgBox(BuiltinContext &context, const QList<Value> &args)
{
    const QString prompt = args[0].toString();
    const int buttons = optionalInt(args, 1, 0);
    const QString title = optionalText(args, 2);
    if (!context.prompts)
        return Value::integer(vbOK);
    return Value::integer(qint16(context.prompts->messageBox(prompt, buttons, title)));
}

Value inputBox(BuiltinContext &context, const QList<Value> &args)
{
    const QString prompt = args[0].toString();
    const QString title = optionalText(args, 1);
    const QString defaultText = optionalText(args, 2);
    if (!context.prompts)
        return Value::string(QString());
    return Value::string(context.prompts->inputBox(prompt, title, defaultText).value_or(QString()));
}

constexpr Builtin Table[] = {
    // The help file and context arguments are accepted and have no help to show.
    {"InputBox", 1, 7, inputBox},
    {"MsgBox", 1, 5, msgBox},
};

} // namespace

std::span<const Builtin> promptBuiltins()
{
    return Table;
}

} // namespace korvo::vbs::builtins
