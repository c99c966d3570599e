#pragma once

#include "UnitEvent.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The action steps of an event: two bytes each (command byte, parameter byte), shown and typed
// as text ("Close Raise Relay on Ch 3 for 1.5 sec(s)"). The command is the low nibble of the
// command byte; a relay step keeps its channel index in bits 4 to 6 and raise in bit 7; times
// count quarter seconds.
namespace EventSteps {

enum Command : quint8 {
    CloseRelay = 1,
    Pause = 2,
    LogMeters = 3,
    Mute = 4,
    Unmute = 5,
    ResetVoiceWeb = 6,
    OpenRelay = 7,
};

// Entries of the action editor's type list, in its order.
enum class ActionType { None = 0, CloseRelay, Pause, LogMeters, AlarmReporting, ResetVoiceWeb, OpenRelay };

inline constexpr int StepCount = UnitEvent::ActionBytes / 2;
inline constexpr int RelayChannels = 8;      // three bits of channel index
inline constexpr int AlarmChannels = 32;     // the unit with three expansion chassis
inline constexpr double MaxSeconds = 63.75;  // 255 quarter seconds
inline constexpr int NoBadStep = 255;

struct Step
{
    quint8 command = 0;
    quint8 parameter = 0;
    bool operator==(const Step &) const = default;
};

// What the action editor shows for a step.
struct StepControls
{
    ActionType type = ActionType::None;
    int relay = 0;        // 1 raise, 0 lower (relay steps); 0 mute, 1 unmute (alarm reporting)
    int channelIndex = 0; // 0 based
    double seconds = 0;
};

QStringList actionTypeNames();

// A step's display text; empty for a command the unit does not know.
QString Bytes2Action(quint8 command, quint8 parameter);
// What the action editor's controls show for a step (the text's DisplayInFrame side).
StepControls controlsFor(quint8 command, quint8 parameter);
// The bytes the action editor builds; nullopt when its choices do not make a step.
std::optional<Step> stepFromControls(const StepControls &controls);

// Whether a step ends the sequence: steps after it are not read.
bool endsSequence(quint8 command);
// The texts of the steps up to the first ending step, joined with ", "; empty texts left out.
QString sequenceText(const std::array<quint8, UnitEvent::ActionBytes> &action);

// One typed step. Not recognised: nullopt, with `why` saying so when it names an action whose
// values the unit cannot hold (a relay channel above 8, a time above 63.75 s, channel 0).
std::optional<Step> parseStep(const QString &text, QString *why = nullptr);

struct SequenceCheck
{
    int badStep = NoBadStep; // index of the first step not recognised, NoBadStep when all are
    QString badText;         // that step as typed
    QString why;             // what is wrong with it, when more is known than "not recognised"
    std::array<quint8, UnitEvent::ActionBytes> action{};

    bool ok() const { return badStep == NoBadStep; }
};

// The words "and" and "then" become step separators, a trailing "," goes, and the steps are
// parsed in order. An empty text is seven empty steps; more than seven steps are refused, so
// that no typed step is silently dropped.
SequenceCheck validateSequence(const QString &text);
// The typed text as canonical step texts joined with ", " (an unrecognised step gives "").
QString formatSequence(const QString &text);
// The text before the caret, the step, and the rest, joined as the action editor inserts it.
QString InjectAction(const QString &cellText, int caret, const QString &stepText);

} // namespace EventSteps
