#pragma once

#include "vqCommExport.h"

#include <QString>

// Who holds a serial line open, as the lock files of the lock folder tell it. A lock file is
// "LCK..<name>", <name> being the device's path below /dev with "/" as "_" ("LCK..ttyUSB0",
// "LCK..pts_3"); its first line is the holder's pid, ten characters wide in the form other
// serial programs write and plain in the form the serial port class writes for this program.
// A lock whose process is gone holds nothing.
class VQCOMM_EXPORT SerialLineHolder
{
public:
    static constexpr const char *LockDirectory = "/run/lock";

    // The lock file's name for a device node.
    static QString lockFileName(const QString &device);
    // The live holder of `device`'s lock in `lockDirectory`; an empty holder when none.
    static SerialLineHolder of(const QString &device, const QString &lockDirectory = QLatin1String(LockDirectory));

    bool isHeld() const { return m_pid > 0; }
    qint64 pid() const { return m_pid; }
    // The holding program's name ("korvo-monitor"), from /proc; empty when it cannot be read.
    QString program() const { return m_program; }

private:
    qint64 m_pid = 0;
    QString m_program;
};
