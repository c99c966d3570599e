/*
 * Each virtual meter gets its own script engine, loaded with the site objects as read-only. The
 * constructor sets its limits, and the text and number helpers both go through evaluate. An engine
 * error, or a value that fails to convert, becomes an error text or nullopt; no exception leaves
 * these helpers.
 */
#include "VirtualMeterFormula.h"

#include "ScriptObjects.h"
#include "VirtualMeterRules.h"
#include "vbs/ScriptException.h"

VirtualMeterFormula::VirtualMeterFormula(Program &program, const ScriptSites &sites)
{
    ScriptObjects::load(m_engine, program, sites, SiteScriptObject::Access::ReadOnly);
    // Every later evaluation through this engine is bounded by TimeLimit and StepLimit.
    m_engine.setLimits(TimeLimit, StepLimit);
}

korvo::vbs::Engine::Evaluation VirtualMeterFormula::evaluate(const QString &formula)
{
    return m_engine.eval(formula);
}

QString VirtualMeterFormula::RunCode(const QString &formula)
{
    const auto result = evaluate(formula);
    if (result.error)
        return VirtualMeterRules::errorText(result.error->source, result.error->description);
    try {
        // The conversion can throw even after a clean evaluation; that failure is reported against
        // the whole formula, not the engine's source.
        return result.value.toString();
    } catch (const korvo::vbs::ScriptException &e) {
        return VirtualMeterRules::errorText(formula, e.description());
    }
}

std::optional<double> VirtualMeterFormula::number(const QString &formula)
{
    const auto result = evaluate(formula);
    if (result.error)
        return std::nullopt;
    try {
        return result.value.toDouble();
    } catch (const korvo::vbs::ScriptException &) {
        return std::nullopt;
    }
}
