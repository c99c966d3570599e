#pragma once

#include <QString>

// The per-site settings that live in the program, not in the unit.
struct SiteRecord
{
    QString SiteFile;
    quint8 ConnType = 0; // 0 serial line, 1 modem, 2 TCP/IP, 3 the unit's web server

    struct Serial
    {
        quint8 PortNum = 0;
        QString BaudRate = QStringLiteral("38400");
        qint16 UpInt = 500;
    } Ser;
};
