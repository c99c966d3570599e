#include "UnitClock.h"

QDateTime UnitClock::now() const
{
    return QDateTime::currentDateTime().addSecs(m_offsetSeconds);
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
    m_offsetSeconds = QDateTime::currentDateTime().secsTo(target);
}
