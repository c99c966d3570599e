#include "OutgoingMail.h"

QString OutgoingMail::singleLine(const QString &text)
{
    QString line = text;
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    return line;
}

QStringList OutgoingMail::recipientList(const QString &text)
{
    QStringList list;
    for (const QString &entry : text.split(QLatin1Char(','))) {
        const QString address = singleLine(entry).trimmed();
        if (!address.isEmpty())
            list.append(address);
    }
    return list;
}

QString OutgoingMail::senderDisplay() const
{
    QString name = singleLine(senderName);
    name.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    name.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + name + QLatin1String("\" <") + singleLine(senderEmail) + QLatin1Char('>');
}
