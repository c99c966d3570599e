/*
 * Host objects and an engine wrapper for script tests. OutObject gathers the text passed to Echo.
 * SiteObject answers a few members with fixed or stored values and records relay operations.
 * ScriptHost registers both objects with the engine and turns one run of code into a single string
 * that can be compared. Member names match regardless of case; an unknown member raises error 438
 * and a wrong argument count raises error 450.
 */
#pragma once

#include "Engine.h"
#include "HostObject.h"
#include "ScriptException.h"

#include <QMap>
#include <QStringList>

// What a test script reaches: Out.Echo collects output lines (arguments joined by a space),
// Site has members in the shapes the program's objects have.
class OutObject : public korvo::vbs::HostObject
{
public:
    // One entry for each Echo call.
    QStringList lines;

    QString typeName() const override { return QStringLiteral("Out"); }
    QStringList memberNames() const override { return {QStringLiteral("Echo")}; }
    korvo::vbs::Value call(const QString &member, const QList<korvo::vbs::Value> &args) override
    {
        if (member.compare(QLatin1String("Echo"), Qt::CaseInsensitive) != 0)
            throw korvo::vbs::ScriptException(438, QStringLiteral("Object doesn't support this property or method"));
        QStringList parts;
        for (const korvo::vbs::Value &a : args)
            parts << (a.isNull() ? QStringLiteral("Null") : a.toString());
        lines << parts.join(QLatin1Char(' '));
        return {};
    }
    // Out has no members that can be assigned, so every assignment raises 438.
    void assign(const QString &, const QList<korvo::vbs::Value> &, const korvo::vbs::Value &) override
    {
        throw korvo::vbs::ScriptException(438, QStringLiteral("Object doesn't support this property or method"));
    }
};

class SiteObject : public korvo::vbs::HostObject
{
public:
    // Labels stored by assigning to Meter_SetLabel(n), keyed by the channel number.
    QMap<int, QString> labels;
    // One entry for each Relay_OperateRaise call, written as "raise a b".
    QStringList operations;

    QString typeName() const override { return QStringLiteral("Site"); }
    QStringList memberNames() const override
    {
        return {QStringLiteral("Meter_GetValue"), QStringLiteral("Meter_SetLabel"), QStringLiteral("Relay_OperateRaise"),
                QStringLiteral("Name")};
    }
    korvo::vbs::Value call(const QString &member, const QList<korvo::vbs::Value> &args) override
    {
        using korvo::vbs::Value;
        // Lowered once so that each test below compares against a lower-case literal.
        const QString m = member.toLower();
        if (m == QLatin1String("meter_getvalue")) {
            need(args, 1);
            const int ch = args[0].toLong();
            // Channels 1 to 8 give a real value of 1.5 times the channel, so channel 4 gives 6.
            // Any other channel gives an integer 0, so a script can tell the two cases apart by
            // type.
            return ch >= 1 && ch <= 8 ? Value::real(ch * 1.5) : Value::integer(0);
        }
        if (m == QLatin1String("meter_setlabel")) {
            need(args, 1);
            // Reading a label that was never set gives an empty string, which is the default
            // QMap::value returns.
            return Value::string(labels.value(args[0].toLong()));
        }
        if (m == QLatin1String("relay_operateraise")) {
            need(args, 2);
            operations << QStringLiteral("raise %1 %2").arg(args[0].toLong()).arg(args[1].toLong());
            return {};
        }
        if (m == QLatin1String("name")) {
            need(args, 0);
            return Value::string(QStringLiteral("Pumps"));
        }
        throw korvo::vbs::ScriptException(438, QStringLiteral("Object doesn't support this property or method"));
    }
    // Meter_SetLabel is the only member that can be assigned; it takes exactly one index, and the
    // value is stored as text.
    void assign(const QString &member, const QList<korvo::vbs::Value> &args, const korvo::vbs::Value &value) override
    {
        if (member.compare(QLatin1String("Meter_SetLabel"), Qt::CaseInsensitive) != 0)
            throw korvo::vbs::ScriptException(438, QStringLiteral("Object doesn't support this property or method"));
        need(args, 1);
        labels[args[0].toLong()] = value.toString();
    }

private:
    // Requires exactly n arguments, not a minimum.
    static void need(const QList<korvo::vbs::Value> &args, qsizetype n)
    {
        if (args.size() != n)
            throw korvo::vbs::ScriptException(450, QStringLiteral("Wrong number of arguments or invalid property assignment"));
    }
};

// An engine with Out (members global, so Echo works alone) and Site1 (members global).
struct ScriptHost
{
    korvo::vbs::Engine engine;
    std::shared_ptr<OutObject> out = std::make_shared<OutObject>();
    std::shared_ptr<SiteObject> site = std::make_shared<SiteObject>();

    ScriptHost()
    {
        engine.addObject(QStringLiteral("Out"), out, true);
        engine.addObject(QStringLiteral("Site1"), site, true);
    }

    // The output of code, or "error N line L" when it fails.
    QString run(const QString &code)
    {
        // Cleared on each run, so the output holds only the lines from this code.
        out->lines.clear();
        const std::optional<korvo::vbs::ScriptError> error = engine.addCode(code);
        // Any lines echoed before a failure are dropped; the result is then only "error N line L".
        if (error)
            return QStringLiteral("error %1 line %2").arg(error->number).arg(error->line);
        return out->lines.join(QLatin1Char('\n'));
    }
};
