/*
 * Serves the script calls Pause and PrintMessage, matched without regard to case. The checks run
 * in a fixed order: an unknown name raises 438 before the read-only check raises 70. A wrong
 * argument count raises 450 only after both of those.
 */
#include "GlobalScriptFunctions.h"

#include "HostMemberErrors.h"
#include "Program.h"
#include "modWait.h"
#include "vbs/ScriptException.h"

using korvo::vbs::ScriptException;
using korvo::vbs::Value;

Value GlobalScriptFunctions::call(const QString &member, const QList<Value> &args)
{
    const bool pause = member.compare(QLatin1String("Pause"), Qt::CaseInsensitive) == 0;
    const bool print = member.compare(QLatin1String("PrintMessage"), Qt::CaseInsensitive) == 0;
    if (!pause && !print)
        throw HostMemberErrors::unsupported(member);
    if (m_readOnly)
        throw HostMemberErrors::notInFormula(member);
    if (args.size() != 1)
        throw HostMemberErrors::invalidAssignment(member);
    if (print) {
        m_program.PrintMsg(QStringLiteral("Script"), args.at(0).toString());
        return {};
    }
    // The argument is passed on to modWait::Wait as a double, so 250.5 stays 250.5; a negative
    // value raises error 5 instead.
    const double ms = args.at(0).toDouble();
    if (ms < 0)
        throw ScriptException(5, QStringLiteral("Invalid procedure call or argument: 'Pause'"));
    modWait::Wait(ms);
    return {};
}

// No member of this object can be assigned, so every assignment raises 450 with the member's name.
void GlobalScriptFunctions::assign(const QString &member, const QList<Value> &, const Value &)
{
    throw HostMemberErrors::invalidAssignment(member);
}
