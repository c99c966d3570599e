#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second copy of the program from running on the same program home.
//
// The guard holds a lock file in the program folder (next to the error log) for as long as the
// program runs. A lock left behind by a process that no longer exists is taken over, so a crash
// never locks the operator out; a lock held by a live process is never broken, however old.
class InstanceGuard
{
public:
    explicit InstanceGuard(const QString &programDirectory);

    // True when this guard now holds the lock (or already did).
    bool tryAcquire();

    QString lockFilePath() const { return m_path; }

    // Whether a live process holds the program folder's lock; the lock is only looked at.
    static bool holderIsAlive(const QString &programDirectory);

private:
    QString m_path;
    QLockFile m_lock;
};
