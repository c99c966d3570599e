#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvo {

namespace vbs {
class Engine;
}

// The editor's checks of a script against its own engine: compile it (as the runner wraps it, in
// a procedure), run it, or evaluate a selected expression. Errors come back as the message the
// user reads.
class ScriptTester
{
public:
    // prepare resets the engine and adds what scripts see (the sites, the global functions).
    explicit ScriptTester(std::function<void(vbs::Engine &)> prepare);
    ~ScriptTester();
    ScriptTester(const ScriptTester &) = delete;
    ScriptTester &operator=(const ScriptTester &) = delete;

    // While a run waits (in Pause, a relay press), events are handled further up the stack.
    bool isRunning() const;
    void interrupt();

    // The error message, or nullopt when the script compiled.
    std::optional<QString> check(const QString &script);
    // Runs the script the last check compiled to its end, within RunLimit; the error's message,
    // or nullopt.
    std::optional<QString> runChecked();
    static constexpr std::chrono::seconds RunLimit{60};

    struct Evaluation
    {
        QString message; // what to show for the result; empty for an empty result
        std::optional<QString> error;
    };
    Evaluation evaluate(const QString &expression);

private:
    void prepare();

    std::function<void(vbs::Engine &)> m_prepare;
    std::unique_ptr<vbs::Engine> m_engine;
};

} // namespace korvo
