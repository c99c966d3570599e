/*
 * Builds the query strings of the unit's pages. The constructor percent-encodes the password once,
 * and each request puts it after "pw="; relay and both alarm acknowledgements go through control.
 */
#include "WebPages.h"

#include <QUrl>

WebPages::WebPages(const QString &password)
    : m_encodedPassword(QString::fromLatin1(QUrl::toPercentEncoding(password)))
{
}

QString WebPages::auth() const
{
    return QStringLiteral("auth.spi?pw=") + m_encodedPassword + QStringLiteral("&pwstat=p");
}

QString WebPages::meters(int group) const
{
    return QStringLiteral("meters.spi?pw=") + m_encodedPassword + QStringLiteral("&mtrreq=") + QString::number(group);
}

QString WebPages::labels(int group) const
{
    return QStringLiteral("meters.spi?pw=") + m_encodedPassword + QStringLiteral("&lblreq=") + QString::number(group);
}

QString WebPages::control(char command, int parameter) const
{
    return QStringLiteral("control.spi?pw=") + m_encodedPassword + QStringLiteral("&ctrlcmd=") + QLatin1Char(command)
        + QStringLiteral("&ctrlparam1=") + QString::number(parameter);
}

QString WebPages::relay(int channel, bool raiseSide, bool pressed) const
{
    // Each channel has two parameter slots: pressing channel 2's raise side sends command C with
    // parameter 5, and releasing it sends O with the same parameter.
    return control(pressed ? 'C' : 'O', channel * 2 + (raiseSide ? 1 : 0));
}

QString WebPages::ackAlarm(int index) const
{
    return control('A', index);
}

QString WebPages::ackAllAlarms() const
{
    return control('A', AllAlarms);
}
