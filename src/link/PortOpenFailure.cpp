#include "PortOpenFailure.h"

#include <cerrno>
#include <cstring>

QString PortOpenFailure::reason() const
{
    QString words = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : detail;
    if (holder.isHeld()) {
        if (error == 0)
            words = QString::fromLocal8Bit(std::strerror(EBUSY));
        const QString who = holder.program().isEmpty() ? QStringLiteral("another program") : holder.program();
        return words + QStringLiteral("; held by %1 (pid %2)").arg(who).arg(holder.pid());
    }
    if (error == EACCES || error == EPERM) {
        // Serial devices belong to the dialout group; a member may open them. A node of root's
        // own group is one no group opens, so the usual group is named.
        const QString group = deviceGroup.isEmpty() || deviceGroup == QLatin1String("root") ? QStringLiteral("dialout")
                                                                                            : deviceGroup;
        return words
            + QStringLiteral("; add the user to the %1 group (sudo usermod -aG %1 $USER) and log in again").arg(group);
    }
    if (error == ENOENT)
        return words + QStringLiteral("; check that the adapter is plugged in");
    return words;
}

QString PortOpenFailure::text() const
{
    const QString which = port > 0 ? QStringLiteral("COM%1 (%2)").arg(port).arg(device) : device;
    return which + QStringLiteral(": ") + reason();
}
