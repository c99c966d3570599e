#pragma once

#include <QString>
#include <QStringList>

// Removing the user files of an uninstalled program from its data folder.
namespace DataFolderCleanup {

// Deletes the files directly in `folder` whose names match one of `patterns` (case ignored).
// Sub-folders and their contents are left alone; a file that cannot be deleted is skipped.
// Returns the number of files deleted.
int deleteFiles(const QString &folder, const QStringList &patterns);

// Removes `folder` when nothing is left in it; true when it is gone.
bool removeIfEmpty(const QString &folder);

} // namespace DataFolderCleanup
