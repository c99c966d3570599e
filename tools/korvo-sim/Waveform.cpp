/*
 * Parses, prints and evaluates meter waveforms. parse lowercases the text and splits it on colons.
 * It takes every field after the name as a finite number no larger than 1e9 in size, then accepts
 * only the shapes the header lists. Set comes only from set(), never from parse. valueAt computes
 * the time-driven kinds from the phase within the period, and a walk from the caller's current
 * value and range.
 */
#include "Waveform.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

Waveform Waveform::set(float value)
{
    Waveform w;
    w.m_kind = Kind::Set;
    w.m_low = w.m_high = value;
    return w;
}

std::optional<Waveform> Waveform::parse(const QString &text, QString *error)
{
    const QStringList parts = text.trimmed().toLower().split(QLatin1Char(':'));
    const QString &name = parts.first();
    std::vector<double> numbers;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const double value = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::abs(value) > 1e9) {
            *error = QStringLiteral("\"%1\" is no number").arg(parts[i]);
            return std::nullopt;
        }
        numbers.push_back(value);
    }
    Waveform w;
    if (name == QLatin1String("walk") && numbers.empty()) {
        w.m_kind = Kind::Walk;
    } else if (name == QLatin1String("const") && numbers.size() == 1) {
        w.m_kind = Kind::Constant;
        w.m_low = w.m_high = float(numbers[0]);
    } else if ((name == QLatin1String("ramp") || name == QLatin1String("sine")) && numbers.size() == 3) {
        // A period of 0 would divide by zero when valueAt computes the phase.
        if (numbers[2] <= 0) {
            *error = QStringLiteral("a period is more than 0 seconds");
            return std::nullopt;
        }
        w.m_kind = name == QLatin1String("ramp") ? Kind::Ramp : Kind::Sine;
        w.m_low = float(numbers[0]);
        w.m_high = float(numbers[1]);
        w.m_period = numbers[2];
    } else {
        *error = QStringLiteral("a waveform is walk, const:V, ramp:LOW:HIGH:SECONDS or sine:LOW:HIGH:SECONDS");
        return std::nullopt;
    }
    return w;
}

QString Waveform::text() const
{
    switch (m_kind) {
    case Kind::Walk:
        return QStringLiteral("walk");
    case Kind::Constant:
        return QStringLiteral("const:%1").arg(double(m_low));
    case Kind::Set:
        return QStringLiteral("set:%1").arg(double(m_low));
    case Kind::Ramp:
    case Kind::Sine:
        break;
    }
    return QStringLiteral("%1:%2:%3:%4")
        .arg(m_kind == Kind::Ramp ? QStringLiteral("ramp") : QStringLiteral("sine"))
        .arg(double(m_low))
        .arg(double(m_high))
        .arg(m_period);
}

float Waveform::valueAt(double time, float current, float low, float high, QRandomGenerator &random) const
{
    // Phase runs from 0 to 1 within a period, and negative time counts as 0. Walk and constant
    // kinds keep the default period of 1, so the division is harmless for them. Example:
    // ramp:0:10:4 at time 5 gives phase 0.25 and value 2.5.
    const double phase = std::fmod(std::max(0.0, time), m_period) / m_period;
    switch (m_kind) {
    case Kind::Constant:
    case Kind::Set:
        return m_low;
    case Kind::Ramp:
        return float(m_low + (m_high - m_low) * phase);
    case Kind::Sine:
        // Example: sine:0:10 at phase 0.25 gives 5 + 5 × 1 = 10.
        return float((m_low + m_high) / 2.0 + (m_high - m_low) / 2.0 * std::sin(2 * std::numbers::pi * phase));
    case Kind::Walk:
        break;
    }
    // The range is swapped when reversed, because std::clamp needs low <= high.
    if (high < low)
        std::swap(low, high);
    // Each step is a random fraction between -3% and +3% of the range, so with a range of 0 to 100
    // one call moves at most 3.
    const float step = (high - low) * float(random.generateDouble() * 0.06 - 0.03);
    return std::clamp(current + step, low, high);
}
