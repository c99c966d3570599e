#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace FolderCheck {

// True when the folder `inner` is `outer` or lies below it, links resolved. A folder that does
// not exist is inside nothing.
inline bool isInside(const QString &inner, const QString &outer)
{
    const QString own = QDir(outer).canonicalPath();
    const QString asked = QDir(inner).canonicalPath();
    return !own.isEmpty() && !asked.isEmpty() && (asked == own || asked.startsWith(own + QLatin1Char('/')));
}

// True when the file `path` (which need not exist yet) would be written inside `outer`.
inline bool holdsFile(const QString &outer, const QString &path)
{
    return isInside(QFileInfo(path).absolutePath(), outer);
}

} // namespace FolderCheck
