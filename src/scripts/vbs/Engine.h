#pragma once

#include "HostObject.h"
#include "Value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvo::vbs {

// Where and why a script failed. Line counts from 1 within the code text handed to addCode()
// or eval(); source is that line's text.
struct ScriptError
{
    int number = 0;
    QString description;
    QString source;
    int line = 0;
    int column = 0;
    bool syntax = false; // found while compiling, before anything ran
};

// What MsgBox and InputBox ask through; the program answers with its dialogs, korvoctl with No.
class ScriptPrompts
{
public:
    virtual ~ScriptPrompts() = default;
    // buttons and the answer are the language's numbers (vbOKOnly = 0 ... vbYes = 6, vbNo = 7).
    virtual int messageBox(const QString &prompt, int buttons, const QString &title) = 0;
    // nullopt when cancelled (InputBox then returns an empty string).
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &defaultText) = 0;
};

// The error number of a script stopped by its time or step limit. On Error Resume Next does not
// catch it.
constexpr int ScriptStoppedError = 1000000;

// One interpreter: its global names, procedures and host objects. Not re-entrant: a call made
// while the engine is already running (from an event handled during a host member's wait)
// fails with an error instead of running.
class Engine
{
public:
    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Forgets all code, global variables and host objects.
    void reset();
    // Makes object reachable as name; with membersGlobal its members are also reachable without
    // the name (Relay_OperateRaise 1, 500). A later object's members do not hide an earlier one's.
    void addObject(const QString &name, std::shared_ptr<HostObject> object, bool membersGlobal);

    // Compiles code and runs its top-level statements. On a syntax error nothing of the code is
    // kept; on a run-time error the procedures stay defined.
    std::optional<ScriptError> addCode(const QString &code);
    // The Subs and Functions defined so far, as spelled in the code.
    QStringList procedures() const;
    bool hasProcedure(const QString &name) const;
    // Runs a Sub or Function to its end.
    std::optional<ScriptError> run(const QString &procedure, const QList<Value> &args = {});

    struct Evaluation
    {
        Value value;
        std::optional<ScriptError> error;
    };
    Evaluation eval(const QString &expression);

    // Every later addCode/run/eval stops with ScriptStoppedError after this much wall time or
    // this many executed statements and expression steps, whichever comes first. Zero: no limit.
    void setLimits(std::chrono::milliseconds time, qint64 steps);
    void setPrompts(ScriptPrompts *prompts);
    // What Date, Time, Now and Timer read; without it, the system's clock.
    void setClock(std::function<QDateTime()> now);
    // Stops the running script at its next step with ScriptStoppedError.
    void interrupt();
    bool isRunning() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace korvo::vbs
