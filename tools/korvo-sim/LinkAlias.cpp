/*
 * Places a symbolic link at a path and takes it away again when destroyed. The destructor removes
 * it only while it still points where it did when it was created, so a link that something else
 * has put there since is left alone.
 */
#include "LinkAlias.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LinkAlias::~LinkAlias()
{
    if (!m_path.isEmpty() && QFileInfo(m_path).symLinkTarget() == m_target)
        QFile::remove(m_path);
}

bool LinkAlias::create(const QString &path, const QString &target, QString *error)
{
    const QFileInfo existing(path);
    if (existing.isSymLink()) {
        if (!QFile::remove(path)) {
            *error = QStringLiteral("cannot replace the link %1").arg(path);
            return false;
        }
    } else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(path);
        return false;
    }
    // Creates any missing parent folders. If this fails, QFile::link fails next and reports the
    // error.
    QDir().mkpath(existing.absolutePath());
    if (!QFile::link(target, path)) {
        *error = QStringLiteral("cannot create the link %1").arg(path);
        return false;
    }
    m_path = path;
    // Stores the target as the file system resolves it, so it compares equal with what the
    // destructor's symLinkTarget() call returns.
    m_target = QFileInfo(path).symLinkTarget();
    return true;
}
