/*
 * Picks the executable's folder when it is a writable directory, otherwise a per-user data folder
 * named after the program title.
 */
#include "ProgramHome.h"

#include "Program.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace ProgramHome {

QString chosen(const QString &executableFolder)
{
    const QFileInfo folder(executableFolder);
    if (folder.isDir() && folder.isWritable())
        return executableFolder;
    return userDataFolder();
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
           + QLatin1String(Program::Title);
}

} // namespace ProgramHome
