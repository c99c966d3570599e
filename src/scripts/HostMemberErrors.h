#pragma once

#include "vbs/ScriptException.h"

// The errors the program's host objects raise for a member, in the language's words.
namespace HostMemberErrors {

// 438: the object has no such member.
korvo::vbs::ScriptException unsupported(const QString &member);
// 450: the member cannot be assigned, or was given the wrong arguments.
korvo::vbs::ScriptException invalidAssignment(const QString &member);
// 70: a virtual meter's formula may only read.
korvo::vbs::ScriptException notInFormula(const QString &member);

} // namespace HostMemberErrors
