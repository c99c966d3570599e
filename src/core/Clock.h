/*
 * An abstract source of the current time, with a wall-clock implementation and one that is set by
 * hand; today() and timeOfDay() both derive from now().
 */
#pragma once

#include <QDateTime>

// The program's source of "now"; tests install a clock they set by hand.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Each of these calls reads now() on its own, so two separate calls can fall on different
    // instants.
    QDate today() const { return now().date(); }
    QTime timeOfDay() const { return now().time(); }
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    // A negative count moves the clock back.
    void advanceSeconds(qint64 s) { m_now = m_now.addSecs(s); }

private:
    QDateTime m_now;
};
