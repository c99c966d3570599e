/*
 * Checks scripts for the editor on an engine of its own, apart from the runner's. check prepares
 * the engine and compiles the script wrapped as a procedure. runChecked then runs that procedure,
 * so it relies on the code that the last check added. evaluate prepares the engine afresh and
 * evaluates one expression. Each error is turned into the editor's message text.
 */
#include "ScriptTester.h"

#include "ScriptEditorTexts.h"
#include "vbs/Engine.h"
#include "vbs/ScriptException.h"

namespace korvo {

namespace {

QString messageOf(const vbs::ScriptError &error)
{
    return ScriptEditorTexts::errorMessage(error.number, error.description, error.source, error.line);
}

} // namespace

ScriptTester::ScriptTester(std::function<void(vbs::Engine &)> prepare)
    : m_prepare(std::move(prepare)), m_engine(std::make_unique<vbs::Engine>())
{}

ScriptTester::~ScriptTester() = default;

bool ScriptTester::isRunning() const
{
    return m_engine->isRunning();
}

void ScriptTester::interrupt()
{
    m_engine->interrupt();
}

void ScriptTester::prepare()
{
    // Without a prepare function the engine is only reset, and scripts see no sites or global
    // functions.
    if (m_prepare)
        m_prepare(*m_engine);
    else
        m_engine->reset();
}

std::optional<QString> ScriptTester::check(const QString &script)
{
    prepare();
    if (const auto error = m_engine->addCode(ScriptEditorTexts::wrappedScript(script)))
        return messageOf(*error);
    return std::nullopt;
}

std::optional<QString> ScriptTester::runChecked()
{
    // The limit is set on every run, after whatever prepare did to the engine.
    m_engine->setLimits(RunLimit, 0);
    if (const auto error = m_engine->run(ScriptEditorTexts::WrappedProcedure))
        return messageOf(*error);
    return std::nullopt;
}

ScriptTester::Evaluation ScriptTester::evaluate(const QString &expression)
{
    prepare();
    const vbs::Engine::Evaluation result = m_engine->eval(expression);
    if (result.error)
        return {{}, messageOf(*result.error)};
    try {
        return {ScriptEditorTexts::evaluationMessage(expression, result.value.toString()), std::nullopt};
    } catch (const vbs::ScriptException &e) {
        // An object or an array has no text to show.
        return {{}, ScriptEditorTexts::errorMessage(e.number(), e.description(), expression, 1)};
    }
}

} // namespace korvo
