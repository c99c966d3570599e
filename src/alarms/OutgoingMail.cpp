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
