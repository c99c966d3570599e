/*
 * Finds who holds a serial line. lockFileName maps the device to its lock file, and of reads the
 * pid from that file, checks that the process lives and fetches its name from /proc.
 */
#include "SerialLineHolder.h"

#include <QFile>

#include <cerrno>
#include <csignal>

QString SerialLineHolder::lockFileName(const QString &device)
{
    QString name = device;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    return QStringLiteral("LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

SerialLineHolder SerialLineHolder::of(const QString &device, const QString &lockDirectory)
{
    SerialLineHolder holder;
    QFile lock(lockDirectory + QLatin1Char('/') + lockFileName(device));
    if (!lock.open(QIODevice::ReadOnly))
        return holder;
    bool ok = false;
    // trimmed strips the padding of the ten-wide form, so both forms parse; a non-numeric line
    // gives no holder.
    const qint64 pid = lock.readLine(64).trimmed().toLongLong(&ok);
    // kill(pid, 0) fails with ESRCH only when no such process exists; EPERM means one does.
    if (!ok || pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return holder;
    holder.m_pid = pid;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly))
        holder.m_program = QString::fromLocal8Bit(comm.readLine(64).trimmed());
    return holder;
}
