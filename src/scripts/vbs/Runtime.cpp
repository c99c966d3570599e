/*
 * Runtime holds an interpreter's shared state: global variables with a name index and a set of
 * read-only names, procedures keyed by lower-case name, host objects and their globally visible
 * members, and the Err object. Names are looked up through resolve in a fixed order of precedence.
 * A call builds a Frame whose refs point either into its own store or at caller variables, then
 * enter makes it the current frame and runs the body through execBlock. execBlock turns exceptions
 * into located ScriptFailures, or records them in Err under Resume Next. checkLimits stops a run
 * when it is interrupted or passes its step or time limit.
 */
#include "Runtime.h"

#include "HostObject.h"
#include "ScriptException.h"
#include "StackGuard.h"

namespace korvo::vbs {

namespace {

// Calls deeper than this, or closer than this to the end of the thread's stack, fail with
// "Out of stack space" instead of overrunning the stack.
constexpr int MaxCallDepth = 10000;
constexpr std::size_t StackMargin = 256 * 1024;
// checkLimits schedules its next check this many steps ahead, capped at the step limit when one is
// set.
constexpr qint64 CheckInterval = 1024;

[[noreturn]] void wrongArguments(const QString &name)
{
    throw ScriptException(450, QStringLiteral("Wrong number of arguments or invalid property assignment: '%1'").arg(name));
}

} // namespace

Runtime::Runtime() : m_err(std::make_shared<ErrObject>()) {}

// The Err object is cleared in place rather than replaced, so holders of m_err keep the same
// object; limits and run counters are left untouched.
void Runtime::clear()
{
    m_globals.clear();
    m_globalIndex.clear();
    m_constants.clear();
    m_procedures.clear();
    m_procedureNames.clear();
    m_replaced.clear();
    m_objects.clear();
    m_members.clear();
    m_err->clear();
    ++m_generation;
}

// Precedence is globals, procedures, host objects, Err, global members, constants, then builtins,
// so a global named "err" hides the Err object; an unknown name returns a default Resolution.
Resolution Runtime::resolve(const QString &lower)
{
    Resolution r;
    if (auto it = m_globalIndex.constFind(lower); it != m_globalIndex.constEnd()) {
        r.kind = Resolution::Kind::Variable;
        r.variable = *it;
        r.readOnly = m_constants.contains(lower);
    } else if (auto p = m_procedures.constFind(lower); p != m_procedures.constEnd()) {
        r.kind = Resolution::Kind::Procedure;
        r.procedure = p->get();
    } else if (auto o = m_objects.constFind(lower); o != m_objects.constEnd()) {
        r.kind = Resolution::Kind::Object;
        r.object = *o;
    } else if (lower == QLatin1String("err")) {
        r.kind = Resolution::Kind::Err;
        r.object = m_err;
    } else if (auto m = m_members.constFind(lower); m != m_members.constEnd()) {
        r.kind = Resolution::Kind::Member;
        r.object = *m;
    } else if (std::optional<Value> c = findConstant(lower)) {
        r.kind = Resolution::Kind::Constant;
        r.constant = *c;
    } else if (const Builtin *b = findBuiltin(lower)) {
        r.kind = Resolution::Kind::Builtin;
        r.builtin = b;
    }
    return r;
}

// Creates the variable on first use and records its address in the index, so later lookups and
// resolve return the same Value.
Value *Runtime::global(const QString &lower)
{
    if (auto it = m_globalIndex.constFind(lower); it != m_globalIndex.constEnd())
        return *it;
    m_globals.emplace_back();
    m_globalIndex.insert(lower, &m_globals.back());
    ++m_generation;
    return &m_globals.back();
}

// Marks the name read-only; resolve then reports readOnly for it.
void Runtime::makeConstant(const QString &lower)
{
    global(lower);
    m_constants.insert(lower);
    ++m_generation;
}

// A redefined procedure stays owned in m_replaced, so raw pointers already handed out by resolve
// or procedure() do not dangle. Its old spelling leaves the name list and the new one is appended:
// Sub Foo then Sub FOO leaves "FOO" at the end.
void Runtime::addProcedure(std::shared_ptr<Procedure> procedure)
{
    const QString lower = procedure->name.toLower();
    if (auto it = m_procedures.find(lower); it != m_procedures.end()) {
        m_replaced.push_back(*it);
        m_procedureNames.removeIf([&](const QString &n) { return n.compare(lower, Qt::CaseInsensitive) == 0; });
    }
    m_procedureNames << procedure->name;
    m_procedures.insert(lower, std::move(procedure));
    ++m_generation;
}

const Procedure *Runtime::procedure(const QString &lower) const
{
    auto it = m_procedures.constFind(lower);
    return it == m_procedures.constEnd() ? nullptr : it->get();
}

QStringList Runtime::procedureNames() const
{
    return m_procedureNames;
}

// A null object is ignored. The object map replaces an entry of the same name, but a member name
// already claimed by an earlier object keeps that object.
void Runtime::addObject(const QString &name, std::shared_ptr<HostObject> object, bool membersGlobal)
{
    if (!object)
        return;
    m_objects.insert(name.toLower(), object);
    if (membersGlobal) {
        for (const QString &member : object->memberNames()) {
            const QString lower = member.toLower();
            if (!m_members.contains(lower))
                m_members.insert(lower, object);
        }
    }
    ++m_generation;
}

// Omitted arguments, held as null expressions, become missing values.
QList<Value> Runtime::evalArgs(const ExprList &args)
{
    QList<Value> values;
    values.reserve(qsizetype(args.size()));
    for (const ExprPtr &a : args)
        values.push_back(a ? a->eval(*this) : Value::missing());
    return values;
}

// Slot 0 holds a function's result and parameter i sits in slot i+1. The count must match exactly,
// and an omitted argument is an error. A ByRef argument that is a plain variable is aliased
// through refs. Any other argument is evaluated into the callee's own store with the fixed-array
// flag cleared, so the callee can ReDim its copy.
Value Runtime::call(const Procedure &procedure, const ExprList &args, const QString &spelled)
{
    if (args.size() != procedure.parameters.size())
        wrongArguments(spelled);
    Frame callee;
    callee.store.resize(size_t(procedure.slotCount));
    callee.refs.resize(size_t(procedure.slotCount));
    for (size_t i = 0; i < callee.store.size(); ++i)
        callee.refs[i] = &callee.store[i];
    // Array elements passed ByRef are copied in and written back after the call, so that a
    // ReDim in the callee can never leave a reference into freed storage.
    std::vector<std::pair<const Expr *, size_t>> writeBack;
    for (size_t i = 0; i < args.size(); ++i) {
        const Expr *arg = args[i].get();
        if (!arg)
            wrongArguments(spelled);
        const size_t slot = i + 1;
        if (procedure.parameters[i].byRef) {
            if (Value *v = arg->variable(*this)) {
                callee.refs[slot] = v;
                continue;
            }
            if (arg->isElement(*this))
                writeBack.emplace_back(arg, slot);
        }
        callee.store[slot] = arg->eval(*this);
        callee.store[slot].setFixedArray(false);
    }
    Value result = enter(procedure, callee);
    for (const auto &[arg, slot] : writeBack)
        arg->assign(*this, callee.store[slot]);
    return result;
}

// The values are already evaluated, so each is copied into its slot and nothing is aliased or
// written back.
Value Runtime::call(const Procedure &procedure, const QList<Value> &args)
{
    if (size_t(args.size()) != procedure.parameters.size())
        wrongArguments(procedure.name);
    Frame callee;
    callee.store.resize(size_t(procedure.slotCount));
    callee.refs.resize(size_t(procedure.slotCount));
    for (size_t i = 0; i < callee.store.size(); ++i)
        callee.refs[i] = &callee.store[i];
    for (qsizetype i = 0; i < args.size(); ++i)
        callee.store[size_t(i) + 1] = args[i];
    return enter(procedure, callee);
}

// The depth check comes before the increment. The Restore guard puts back the caller's frame and
// depth even when the body throws.
Value Runtime::enter(const Procedure &procedure, Frame &callee)
{
    if (m_depth >= MaxCallDepth || stackNearlyFull(StackMargin))
        throw ScriptException(28, QStringLiteral("Out of stack space"));
    callee.sourceLines = procedure.sourceLines.get();
    struct Restore
    {
        Runtime &rt;
        Frame *saved;
        ~Restore()
        {
            rt.frame = saved;
            --rt.m_depth;
        }
    } restore{*this, frame};
    frame = &callee;
    ++m_depth;
    tick();
    execBlock(procedure.body);
    return procedure.isFunction ? callee.store[0] : Value();
}

// For f(1, , ) with three argument slots, the two trailing nulls are dropped and count is 1; a gap
// in the middle is passed as a missing value. A negative maxArgs means no upper bound.
Value Runtime::callBuiltin(const Builtin &builtin, const ExprList &args, const QString &spelled)
{
    // Arguments left out at the end are not passed at all.
    size_t count = args.size();
    while (count > 0 && !args[count - 1])
        --count;
    if (int(count) < builtin.minArgs || (builtin.maxArgs >= 0 && int(count) > builtin.maxArgs))
        wrongArguments(spelled);
    QList<Value> values;
    values.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        values.push_back(args[i] ? args[i]->eval(*this) : Value::missing());
    return builtin.fn(builtinContext, values);
}

// A non-Normal Flow stops the block and is passed to the caller.
Flow Runtime::execBlock(const Block &block)
{
    for (const StmtPtr &s : block) {
        m_lastStatement = s.get();
        tick();
        try {
            const Flow flow = s->exec(*this);
            if (flow != Flow::Normal)
                return flow;
        } catch (const ScriptException &e) {
            // Without Resume Next the error is tied to this statement; with it, Err is set and the
            // next statement runs.
            if (!frame->resumeNext)
                throw locate(e.number(), e.description(), *s);
            m_err->set(e.number(), e.description());
        } catch (const ScriptFailure &f) {
            // A failure from a stopped run is always rethrown, even under Resume Next.
            if (f.stopped || !frame->resumeNext)
                throw;
            m_err->set(f.error.number, f.error.description);
        } catch (const std::bad_alloc &) {
            throw locate(7, errorText(7), *s);
        } catch (const std::exception &e) {
            // A host member that failed some other way: the script stops with the reason.
            throw locate(51, QStringLiteral("%1: %2").arg(errorText(51), QString::fromLocal8Bit(e.what())), *s);
        }
    }
    return Flow::Normal;
}

ScriptFailure Runtime::locate(int number, const QString &description, const Node &where) const
{
    ScriptFailure f;
    f.error.number = number;
    f.error.description = description;
    f.error.line = where.line;
    f.error.column = where.column;
    // Line numbers start at 1; the source text is attached only when the line lies within the
    // frame's source lines.
    if (frame && frame->sourceLines && where.line >= 1 && where.line <= frame->sourceLines->size())
        f.error.source = frame->sourceLines->at(where.line - 1).trimmed();
    return f;
}

void Runtime::setLimits(std::chrono::milliseconds time, qint64 steps)
{
    m_timeLimit = time;
    m_stepLimit = steps;
}

void Runtime::startRun()
{
    m_steps = 0;
    // With a step limit of 100, the first check comes at step 100 rather than 1024.
    m_nextCheck = m_stepLimit > 0 ? std::min(CheckInterval, m_stepLimit) : CheckInterval;
    m_interrupted.store(false, std::memory_order_relaxed);
    m_clock.start();
    m_depth = 0;
    m_lastStatement = nullptr;
}

void Runtime::checkLimits()
{
    // An interrupt is reported before the step limit, and the step limit before the time limit; a
    // limit of zero or less is disabled.
    QString why;
    if (m_interrupted.load(std::memory_order_relaxed))
        why = QStringLiteral("The script was stopped");
    else if (m_stepLimit > 0 && m_steps >= m_stepLimit)
        why = QStringLiteral("The script was stopped after %1 steps").arg(m_stepLimit);
    else if (m_timeLimit.count() > 0 && m_clock.elapsed() >= m_timeLimit.count())
        why = QStringLiteral("The script was stopped after running for %1 ms").arg(m_timeLimit.count());
    if (!why.isEmpty()) {
        Node here;
        if (m_lastStatement)
            here = *m_lastStatement;
        ScriptFailure f = locate(ScriptStoppedError, why, here);
        f.stopped = true;
        throw f;
    }
    // With a limit of 3000 steps, a check at step 2048 schedules the next one at 3000 rather than
    // 3072.
    m_nextCheck = m_steps + CheckInterval;
    if (m_stepLimit > 0)
        m_nextCheck = std::min(m_nextCheck, m_stepLimit);
}

} // namespace korvo::vbs
