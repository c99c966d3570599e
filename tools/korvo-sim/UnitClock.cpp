/*
 * Runs the unit's clock in one of two modes: host time plus an offset, or, after startAt, a fixed
 * moment moved only by advance. setTime and setDate build the target moment, and moveTo applies it
 * to whichever mode is active.
 */
#include "UnitClock.h"

QDateTime UnitClock::now() const
{
    return m_fixed ? *m_fixed : QDateTime::currentDateTime().addSecs(m_offsetSeconds);
}

void UnitClock::startAt(const QDateTime &start)
{
    m_fixed = start;
    m_fraction = 0;
}

void UnitClock::advance(double seconds)
{
    if (!m_fixed || seconds <= 0)
        return;
    // Sub-second steps accumulate in m_fraction: three steps of 0.4 add one whole second and keep
    // 0.2.
    m_fraction += seconds;
    const qint64 whole = qint64(m_fraction);
    m_fraction -= double(whole);
    *m_fixed = m_fixed->addSecs(whole);
}

bool UnitClock::setTime(int hours, int minutes, int seconds)
{
    const QTime time(hours, minutes, seconds);
    if (!time.isValid())
        return false;
    moveTo(QDateTime(now().date(), time));
    return true;
}

bool UnitClock::setDate(int day, int month, int yearInCentury)
{
    if (yearInCentury < 0 || yearInCentury > 99)
        return false;
    // Two-digit years map to 2000 to 2099.
    const QDate date(2000 + yearInCentury, month, day);
    if (!date.isValid())
        return false;
    moveTo(QDateTime(date, now().time()));
    return true;
}

QByteArray UnitClock::text() const
{
    return now().toString(QStringLiteral("HH:mm:ss MM/dd/yy")).toLatin1();
}

void UnitClock::moveTo(const QDateTime &target)
{
    // In host mode only the offset from the host's current time is kept, so the clock keeps
    // running from the new moment.
    if (m_fixed)
        m_fixed = target;
    else
        m_offsetSeconds = QDateTime::currentDateTime().secsTo(target);
}
