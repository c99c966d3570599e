/*
 * Builds the script exceptions that host objects raise, each carrying its number and the engine's
 * text for that number followed by the member.
 */
#include "HostMemberErrors.h"

#include "vbs/ErrObject.h"

using korvo::vbs::ScriptException;

namespace HostMemberErrors {

namespace {

// The message is the standard text, a colon and the quoted member; for 438 and member Foo it is
// errorText(438) followed by : 'Foo'.
ScriptException named(int number, const QString &member)
{
    return ScriptException(number, korvo::vbs::errorText(number) + QStringLiteral(": '") + member + QLatin1Char('\''));
}

} // namespace

ScriptException unsupported(const QString &member)
{
    return named(438, member);
}

ScriptException invalidAssignment(const QString &member)
{
    return named(450, member);
}

// Unlike the other two, this names the member without quotes and adds why it is refused.
ScriptException notInFormula(const QString &member)
{
    return ScriptException(70, korvo::vbs::errorText(70) + QStringLiteral(": ") + member
                                   + QStringLiteral(" is not allowed in a virtual meter formula"));
}

} // namespace HostMemberErrors
