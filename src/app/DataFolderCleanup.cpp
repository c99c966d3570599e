#include "DataFolderCleanup.h"

#include <QDir>
#include <QFile>

namespace DataFolderCleanup {

int deleteFiles(const QString &folder, const QStringList &patterns)
{
    if (patterns.isEmpty())
        return 0;
    QDir dir(folder);
    // System: a dangling link is still a file of the folder and must go too.
    const QStringList names = dir.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System);
    int deleted = 0;
    for (const QString &name : names)
        deleted += QFile::remove(dir.filePath(name)) ? 1 : 0;
    return deleted;
}

bool removeIfEmpty(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return true;
    if (!dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return false;
    return QDir().rmdir(dir.absolutePath());
}

} // namespace DataFolderCleanup
