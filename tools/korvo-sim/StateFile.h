#pragma once

#include <QString>

class UnitMemory;

// The file that keeps a unit's two memories between runs: a short header naming the format and
// the hardware identity, then the EEPROM and the serial EEPROM, whole.
namespace StateFile {

// A missing file leaves the memory as it is and is not an error. A file of another format, size
// or hardware identity is refused with a message, and the memory stays untouched.
bool load(const QString &path, UnitMemory &memory, QString *error);
// Written to a temporary file first, so that a crash never leaves half a state behind, and
// readable by its owner only.
bool save(const QString &path, const UnitMemory &memory, QString *error);

} // namespace StateFile
