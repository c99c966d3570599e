#pragma once

#include <QJsonObject>

class SimUnit;
class UnitLine;

// Everything a test may want to check about what the program did to the unit, as one JSON
// object: both memories and the event area as hex, the stacks, relays, inputs and readings, the
// sound pages written, the flashed image and fuses, the firmware version and the line's mode.
namespace StateDump {

QJsonObject toJson(SimUnit &unit, const UnitLine &line);

} // namespace StateDump
