#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What a sound definition file (.vsf) holds: the folder last shown, one entry per word (its
// label, then BS and the index of each of its sounds in the file list) and the file list.
struct SoundDefinitions
{
    QString lastDir;
    QStringList labelEntries;
    QStringList files;

    static constexpr QChar EntrySeparator = QChar(3);
    static constexpr QChar SoundSeparator = QChar(8);
};

// The file is a run of records, each a 16-bit length (the text's length minus one, low byte
// first) and the text, one byte per character.
namespace SoundDefinitionFile {

// Any bytes: a record running past the end of the file makes the whole file refused (nullopt,
// with `error` saying why), so a damaged file never loads half a table.
std::optional<SoundDefinitions> parse(const QByteArray &bytes, QString *error);
// Refuses a record that its 16-bit length cannot describe, or a character one byte cannot hold.
std::optional<QByteArray> encode(const SoundDefinitions &definitions, QString *error);

// Read and write whole files; a failure leaves `error` in the form "Unable to access PATH. WHY".
std::optional<SoundDefinitions> read(const QString &path, QString *error);
// Written through a save file: the file on disk is the old one or the new one, never half.
bool write(const QString &path, const SoundDefinitions &definitions, QString *error);

} // namespace SoundDefinitionFile
