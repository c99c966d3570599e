#include "InstanceGuard.h"

#include <QDir>

#include <cerrno>
#include <csignal>

namespace {

QString lockPath(const QString &programDirectory)
{
    return QDir(programDirectory).absoluteFilePath(QStringLiteral("KorvoController.lock"));
}

} // namespace

InstanceGuard::InstanceGuard(const QString &programDirectory)
    : m_path(lockPath(programDirectory)), m_lock(m_path)
{
    // Never judge a lock stale by its age: the program runs for months. A lock is stale only
    // when the process that wrote it is gone.
    m_lock.setStaleLockTime(0);
}

bool InstanceGuard::tryAcquire()
{
    return m_lock.isLocked() || m_lock.tryLock(0);
}

bool InstanceGuard::holderIsAlive(const QString &programDirectory)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(lockPath(programDirectory)).getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    // Signal 0 only asks whether the process exists; EPERM says it does, under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
