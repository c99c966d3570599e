#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The two routines through which every INI file of the program (the options file and the
// workspace files) is read and written, with the profile-string rules the files were made
// under: section and key names compare without regard to case, a missing file, section or
// key reads as "", at most MaxIniValueLength characters come back, and one byte is one
// character (Latin-1).

inline constexpr int MaxIniValueLength = 254;

QString ReadIniValue(const QString &section, const QString &key, const QString &file);
// The keys of a section in the order of the file; none when the file or section is missing.
QStringList ReadIniKeys(const QString &section, const QString &file);

// Creates the file, section and key as needed and returns 1 when the value was stored, 0 when
// not. The file is replaced whole or left as it was. A section, key or value that would break
// the line structure is refused, so that no value can plant further keys: a line break, "]" in
// a section, "=" in a key, a key that would read as a comment or a section, an empty name.
qint16 WriteIniValue(const QString &section, const QString &key, const QString &value, const QString &file);
