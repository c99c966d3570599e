#pragma once

#include <QDateTime>

// The unit's real-time clock: the host's clock plus the offset that setting the unit's time and
// date leaves behind.
class UnitClock
{
public:
    QDateTime now() const;
    // False, and nothing changed, for a time or date that does not exist.
    bool setTime(int hours, int minutes, int seconds);
    bool setDate(int day, int month, int yearInCentury);

    // As the unit shows it in a poll answer: "HH:MM:SS MM/DD/YY".
    QByteArray text() const;

private:
    void moveTo(const QDateTime &target);

    qint64 m_offsetSeconds = 0;
};
