#include "GlobalScriptFunctions.h"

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
        throw ScriptException(438, QStringLiteral("Object doesn't support this property or method: '") + member
                                       + QLatin1Char('\''));
    if (m_readOnly)
        throw ScriptException(70, QStringLiteral("Permission denied: ") + member
                                      + QStringLiteral(" is not allowed in a virtual meter formula"));
    if (args.size() != 1)
        throw ScriptException(450, QStringLiteral("Wrong number of arguments or invalid property assignment: '")
                                       + member + QLatin1Char('\''));
    if (print) {
        m_program.PrintMsg(QStringLiteral("Script"), args.at(0).toString());
        return {};
    }
    const double ms = args.at(0).toDouble();
    if (ms < 0)
        throw ScriptException(5, QStringLiteral("Invalid procedure call or argument: 'Pause'"));
    modWait::Wait(ms);
    return {};
}

void GlobalScriptFunctions::assign(const QString &member, const QList<Value> &, const Value &)
{
    throw ScriptException(450, QStringLiteral("Wrong number of arguments or invalid property assignment: '") + member
                                   + QLatin1Char('\''));
}
