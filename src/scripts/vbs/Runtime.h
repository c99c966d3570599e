#pragma once

#include "Ast.h"
#include "Builtins.h"
#include "Engine.h"
#include "ErrObject.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <atomic>
#include <deque>

namespace korvo::vbs {

// A run-time error with its place, on its way out of the running code. A stop (time or step
// limit, interrupt) is not caught by On Error Resume Next.
struct ScriptFailure
{
    ScriptError error;
    bool stopped = false;
};

// One procedure call's variables; refs point into store or, for ByRef parameters, at the
// caller's variables.
struct Frame
{
    std::vector<Value> store;
    std::vector<Value *> refs;
    bool resumeNext = false;
    const QStringList *sourceLines = nullptr;
    std::vector<Value> withObjects; // by nesting level
};

// The state code runs against: global names, the current call, the limits.
class Runtime
{
public:
    Runtime();

    // --- Global names ---
    void clear();
    Resolution resolve(const QString &lower);
    Value *global(const QString &lower); // creates it when missing
    void makeConstant(const QString &lower);
    void addProcedure(std::shared_ptr<Procedure> procedure);
    const Procedure *procedure(const QString &lower) const;
    QStringList procedureNames() const;
    void addObject(const QString &name, std::shared_ptr<HostObject> object, bool membersGlobal);
    quint64 generation() const { return m_generation; }

    // --- Running ---
    Frame *frame = nullptr;
    Value call(const Procedure &procedure, const ExprList &args, const QString &spelled);
    Value call(const Procedure &procedure, const QList<Value> &args);
    Value callBuiltin(const Builtin &builtin, const ExprList &args, const QString &spelled);
    QList<Value> evalArgs(const ExprList &args);
    Flow execBlock(const Block &block);
    void tick()
    {
        if (++m_steps >= m_nextCheck || m_interrupted.load(std::memory_order_relaxed))
            checkLimits();
    }

    ErrObject &err() { return *m_err; }
    BuiltinContext builtinContext;

    // --- Limits ---
    void setLimits(std::chrono::milliseconds time, qint64 steps);
    void startRun();
    void interrupt() { m_interrupted.store(true, std::memory_order_relaxed); }

    // The error as a script reports it, placed at where (in the current frame's code).
    ScriptFailure locate(int number, const QString &description, const Node &where) const;

private:
    std::deque<Value> m_globals;
    QHash<QString, Value *> m_globalIndex;
    QSet<QString> m_constants;
    QHash<QString, std::shared_ptr<Procedure>> m_procedures;
    QStringList m_procedureNames;
    std::vector<std::shared_ptr<Procedure>> m_replaced; // still referenced by compiled code
    QHash<QString, std::shared_ptr<HostObject>> m_objects;
    QHash<QString, std::shared_ptr<HostObject>> m_members;
    std::shared_ptr<ErrObject> m_err;
    quint64 m_generation = 1;
    int m_depth = 0;

    qint64 m_steps = 0;
    qint64 m_nextCheck = 0;
    qint64 m_stepLimit = 0;
    std::chrono::milliseconds m_timeLimit{0};
    QElapsedTimer m_clock;
    std::atomic<bool> m_interrupted{false};
    const Node *m_lastStatement = nullptr;

    void checkLimits();
    Value enter(const Procedure &procedure, Frame &callee);
};

} // namespace korvo::vbs
