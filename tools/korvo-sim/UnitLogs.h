#pragma once

#include <QByteArray>
#include <QStringList>

// The unit's own two logs: the hardware log of what happened at the unit, and the error log of
// hardware faults. Both answer as one line of text, kept short enough to travel in one frame.
class UnitLogs
{
public:
    // Longest text one log answers with; older entries go first.
    static constexpr int MaxText = 240;

    void addEvent(const QString &entry);
    void addError(const QString &entry);
    void clearErrors() { m_errors.clear(); }

    bool hasErrors() const { return !m_errors.isEmpty(); }
    QByteArray hardwareLogText() const { return join(m_events); }
    QByteArray errorLogText() const { return join(m_errors); }

private:
    static void add(QStringList &log, const QString &entry);
    static QByteArray join(const QStringList &log);

    QStringList m_events;
    QStringList m_errors;
};
