/*
 * Saves and restores a unit's EEPROM and serial EEPROM as one binary file: a fixed magic line, one
 * byte of hardware identity, then both memories in full. load checks size, magic and identity
 * before writing anything to memory. save assembles the same layout and commits it through
 * QSaveFile.
 */
#include "StateFile.h"

#include "UnitMemory.h"

#include <QFile>
#include <QSaveFile>

namespace StateFile {

namespace {

// Compared byte for byte at the start of a file; the identity byte follows right after its
// newline.
const QByteArray Magic = "KORVO-SIM STATE 1\n";

int fileSize()
{
    return int(Magic.size()) + 1 + UnitMemory::EEPROMSize + UnitMemory::SEEPROMSize;
}

} // namespace

bool load(const QString &path, UnitMemory &memory, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // Reading one byte more than the expected size lets a longer file be told apart from an exact
    // one, and the size check then refuses it.
    const QByteArray data = file.read(fileSize() + 1);
    if (data.size() != fileSize() || !data.startsWith(Magic)) {
        *error = QStringLiteral("%1 is not a korvo-sim state file").arg(path);
        return false;
    }
    const quint8 identity = quint8(data.at(Magic.size()));
    if (identity != memory.variant().hardwareId) {
        *error = QStringLiteral("%1 holds a unit of hardware identity %2, not %3")
                     .arg(path)
                     .arg(identity)
                     .arg(memory.variant().hardwareId);
        return false;
    }
    const qsizetype start = Magic.size() + 1;
    memory.write(MemoryPlace::EEPROM, 0, data.mid(start, UnitMemory::EEPROMSize));
    // The size check above guarantees that exactly SEEPROMSize bytes remain after the EEPROM part.
    memory.write(MemoryPlace::SEEPROM, 0, data.mid(start + UnitMemory::EEPROMSize));
    return true;
}

bool save(const QString &path, const UnitMemory &memory, QString *error)
{
    QByteArray data = Magic;
    data.append(char(memory.variant().hardwareId));
    data.append(memory.read(MemoryPlace::EEPROM, 0, UnitMemory::EEPROMSize));
    data.append(memory.read(MemoryPlace::SEEPROM, 0, UnitMemory::SEEPROMSize));
    QSaveFile file(path);
    // The memories hold the unit's access codes: the file is for its owner only.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(data) != data.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace StateFile
