#pragma once

#include "vbs/Engine.h"

#include <optional>

class Program;
class ScriptSites;

// The engine of one virtual meter: every site reachable as in scripts, but read only, so a
// formula evaluated every half second can neither act nor wait.
class VirtualMeterFormula
{
public:
    static constexpr std::chrono::milliseconds TimeLimit{250};
    static constexpr qint64 StepLimit = 200000;

    VirtualMeterFormula(Program &program, const ScriptSites &sites);

    // The value, or the engine's error.
    korvo::vbs::Engine::Evaluation evaluate(const QString &formula);
    // The value as text, or "VMERROR'" + source + "' caused an error: " + description.
    QString RunCode(const QString &formula);
    // The value as a number; nullopt when the formula fails or gives no number.
    std::optional<double> number(const QString &formula);

private:
    korvo::vbs::Engine m_engine;
};
