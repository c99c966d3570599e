#pragma once

#include <QString>
#include <optional>

class QRandomGenerator;

// How one meter reading moves over the unit's time: a random walk within the meter's scale
// (the default), a constant, a ramp (saw tooth) or a sine between two values, or a value set by
// whoever runs the unit.
class Waveform
{
public:
    enum class Kind { Walk, Constant, Ramp, Sine, Set };

    Waveform() = default;
    static Waveform set(float value);

    // "walk", "const:V", "ramp:LOW:HIGH:SECONDS", "sine:LOW:HIGH:SECONDS"; nothing (and a
    // message) for anything else.
    static std::optional<Waveform> parse(const QString &text, QString *error);

    Kind kind() const { return m_kind; }
    QString text() const;

    // The reading at `time` unit seconds; a walk moves from `current` within [low, high] by one
    // step per call, the other kinds depend on the time only.
    float valueAt(double time, float current, float low, float high, QRandomGenerator &random) const;

private:
    Kind m_kind = Kind::Walk;
    float m_low = 0;
    float m_high = 0;
    double m_period = 1;
};
