#include "InstanceGuard.h"

#include <QDir>

InstanceGuard::InstanceGuard(const QString &programDirectory)
    : m_path(QDir(programDirectory).absoluteFilePath(QStringLiteral("KorvoController.lock"))), m_lock(m_path)
{
    // Never judge a lock stale by its age: the program runs for months. A lock is stale only
    // when the process that wrote it is gone.
    m_lock.setStaleLockTime(0);
}

bool InstanceGuard::tryAcquire()
{
    return m_lock.isLocked() || m_lock.tryLock(0);
}
