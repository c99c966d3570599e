#pragma once

#include <QDateTime>
#include <optional>

// The unit's real-time clock: the host's clock plus the offset that setting the unit's time and
// date leaves behind, or, when started at a fixed moment, a clock that moves only with the
// unit time that the simulation lets pass (so that runs repeat exactly).
class UnitClock
{
public:
    QDateTime now() const;
    // From now on the clock shows `start` plus the unit time passed.
    void startAt(const QDateTime &start);
    void advance(double seconds);
    // False, and nothing changed, for a time or date that does not exist.
    bool setTime(int hours, int minutes, int seconds);
    bool setDate(int day, int month, int yearInCentury);

    // As the unit shows it in a poll answer: "HH:MM:SS MM/DD/YY".
    QByteArray text() const;

private:
    void moveTo(const QDateTime &target);

    qint64 m_offsetSeconds = 0;
    std::optional<QDateTime> m_fixed;
    double m_fraction = 0;
};
