/*
 * Keeps both logs within MaxText characters of joined text by cutting each entry to MaxText and
 * dropping the oldest entries.
 */
#include "UnitLogs.h"

namespace {
const QString Separator = QStringLiteral("; ");
}

void UnitLogs::addEvent(const QString &entry)
{
    add(m_events, entry);
}

void UnitLogs::addError(const QString &entry)
{
    add(m_errors, entry);
}

void UnitLogs::add(QStringList &log, const QString &entry)
{
    log.append(entry.left(MaxText));
    // The separators count toward the limit, and the newest entry is never dropped because it
    // alone already fits.
    while (log.join(Separator).size() > MaxText)
        log.removeFirst();
}

QByteArray UnitLogs::join(const QStringList &log)
{
    return log.join(Separator).toLatin1();
}
