#pragma once

#include <QFile>
#include <QSaveFile>

// Files that hold secrets (access codes, keys, mail passwords, the options) are for their
// owner's eyes only. A save file is written under these permissions from its first byte, and
// the finished file is set again afterwards in case the system replaced it in place.
namespace OwnerOnlyFile {

inline constexpr QFileDevice::Permissions Permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

inline bool open(QSaveFile &file)
{
    return file.open(QIODevice::WriteOnly) && file.setPermissions(Permissions);
}

inline bool commit(QSaveFile &file)
{
    const QString path = file.fileName();
    return file.commit() && QFile::setPermissions(path, Permissions);
}

} // namespace OwnerOnlyFile
