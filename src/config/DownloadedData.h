#pragma once

#include "MemoryItem.h"
#include "TransferScope.h"

#include <QByteArray>

class Program;

enum class DownloadOutcome {
    Stored,
    NotAnItem, // no configuration item starts at the address: ignored
    TooShort,  // fewer bytes than the item holds: nothing stored, reported
    NoSuchSite,
};

// Stores the bytes read from `memory` at `address` into the images of site `siteIndex`. The
// item is found by its start address in the map of the unit's variant (every label block of a
// Korvo unit, whatever its chassis). On LM6 the scales, auto-fix settings and colours read from
// the EEPROM go to the serial-EEPROM image, where the program keeps them for both variants.
// Per-channel items take every channel that arrived, except the meter unit indexes and the
// dial-out lists, which stop at the scope's last channel. Labels that come back empty keep
// their text; colour bytes out of range become the default.
DownloadOutcome ProcessDownloadedData(Program &program, int siteIndex, const TransferScope &scope,
                                      UnitMemory memory, const QByteArray &bytes, int address);
