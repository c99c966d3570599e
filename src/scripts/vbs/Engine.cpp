/*
 * Wraps a Runtime behind Engine's interface. addCode, run and eval each follow one pattern: refuse
 * with error 5 while running, set up a top-level Frame, and execute through guarded, which flags
 * the run, starts the runtime's run and maps failures to ScriptError. Parsing happens before
 * guarded, so a compile error comes back as a syntax error carrying the offending line's text, and
 * nothing of that code is registered.
 */
#include "Engine.h"

#include "Parser.h"
#include "Runtime.h"
#include "ScriptException.h"

#include <atomic>
#include <exception>

namespace korvo::vbs {

class Engine::Impl
{
public:
    Runtime rt;
    // Read by other threads (isRunning) while a script runs.
    std::atomic<bool> running{false};

    // Runs body as one entry from the host (the callers refuse to start while already running)
    // and turns every way a script can fail into a ScriptError.
    static ScriptError busy()
    {
        ScriptError e;
        e.number = 5;
        e.description = QStringLiteral("The script engine is already running a script");
        return e;
    }

    // Sets running and calls rt.startRun before the body. The Done guard clears running and
    // rt.frame on every exit, because the frame the body points at is a local that dies with the
    // lambda. A ScriptFailure already carries a full error, a ScriptException supplies only number
    // and description, and bad_alloc becomes error 7.
    template<typename Body>
    std::optional<ScriptError> guarded(Body &&body)
    {
        running = true;
        rt.startRun();
        struct Done
        {
            Impl &d;
            ~Done()
            {
                d.running = false;
                d.rt.frame = nullptr;
            }
        } done{*this};
        try {
            body();
            return std::nullopt;
        } catch (const ScriptFailure &f) {
            return f.error;
        } catch (const ScriptException &e) {
            ScriptError error;
            error.number = e.number();
            error.description = e.description();
            return error;
        } catch (const std::bad_alloc &) {
            ScriptError error;
            error.number = 7;
            error.description = QStringLiteral("Out of memory");
            return error;
        }
    }

    static ScriptError syntaxError(const CompileError &c, const QString &code)
    {
        ScriptError e;
        e.number = c.number;
        e.description = c.description;
        e.line = c.line;
        e.column = c.column;
        // A line number outside the text yields an empty source, since QStringList::value returns
        // a default string for a bad index.
        e.source = code.split(QLatin1Char('\n')).value(c.line - 1).trimmed();
        e.syntax = true;
        return e;
    }
};

Engine::Engine() : d(std::make_unique<Impl>()) {}

Engine::~Engine() = default;

void Engine::reset()
{
    // Code that is running holds on to what reset would free.
    if (d->running)
        return;
    d->rt.clear();
}

void Engine::addObject(const QString &name, std::shared_ptr<HostObject> object, bool membersGlobal)
{
    d->rt.addObject(name, std::move(object), membersGlobal);
}

std::optional<ScriptError> Engine::addCode(const QString &code)
{
    if (d->running)
        return Impl::busy();
    Unit unit;
    try {
        unit = parseProgram(code);
    } catch (const CompileError &c) {
        return Impl::syntaxError(c, code);
    }
    // Globals, constants and procedures are registered before the top-level code runs, so its
    // statements can call procedures defined later in the text.
    for (const QString &g : unit.globals)
        d->rt.global(g);
    for (const QString &c : unit.constants)
        d->rt.makeConstant(c);
    for (auto &p : unit.procedures)
        d->rt.addProcedure(std::move(p));
    // The top-level code stays alive for as long as the procedures may refer to its nodes'
    // caches; it is run once and dropped.
    return d->guarded([&] {
        Frame top;
        top.sourceLines = unit.sourceLines.get();
        d->rt.frame = &top;
        // Every Const's literal is defined ahead of execBlock, so no top-level statement runs
        // before those values exist.
        for (const StmtPtr &s : unit.topLevel)
            if (const auto *c = dynamic_cast<const ConstStmt *>(s.get()))
                c->defineLiterals(d->rt);
        d->rt.execBlock(unit.topLevel);
    });
}

QStringList Engine::procedures() const
{
    return d->rt.procedureNames();
}

bool Engine::hasProcedure(const QString &name) const
{
    // Procedures are looked up by lower-cased name, so this check ignores case.
    return d->rt.procedure(name.toLower()) != nullptr;
}

std::optional<ScriptError> Engine::run(const QString &procedure, const QList<Value> &args)
{
    if (d->running)
        return Impl::busy();
    const Procedure *p = d->rt.procedure(procedure.toLower());
    if (!p) {
        ScriptError e;
        e.number = 35;
        e.description = QStringLiteral("Sub or Function not defined: '%1'").arg(procedure);
        return e;
    }
    return d->guarded([&] {
        Frame top;
        d->rt.frame = &top;
        d->rt.call(*p, args);
    });
}

Engine::Evaluation Engine::eval(const QString &expression)
{
    Evaluation result;
    if (d->running) {
        result.error = Impl::busy();
        return result;
    }
    ExprPtr e;
    try {
        e = parseExpression(expression);
    } catch (const CompileError &c) {
        result.error = Impl::syntaxError(c, expression);
        return result;
    }
    // Owned outside guarded so that top.sourceLines stays valid while the expression runs and
    // while its errors are located.
    const auto lines = std::make_shared<const QStringList>(QStringList{expression});
    result.error = d->guarded([&] {
        Frame top;
        top.sourceLines = lines.get();
        d->rt.frame = &top;
        try {
            result.value = e->eval(d->rt);
        } catch (const ScriptException &ex) {
            // Errors raised inside the expression are rethrown through rt.locate with the
            // expression node, so they carry a position within the expression.
            throw d->rt.locate(ex.number(), ex.description(), *e);
        }
    });
    return result;
}

void Engine::setLimits(std::chrono::milliseconds time, qint64 steps)
{
    d->rt.setLimits(time, steps);
}

void Engine::setPrompts(ScriptPrompts *prompts)
{
    d->rt.builtinContext.prompts = prompts;
}

void Engine::setClock(std::function<QDateTime()> now)
{
    d->rt.builtinContext.clock = std::move(now);
}

void Engine::interrupt()
{
    d->rt.interrupt();
}

bool Engine::isRunning() const
{
    return d->running;
}

} // namespace korvo::vbs
