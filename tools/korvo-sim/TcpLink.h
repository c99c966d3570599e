#pragma once

#include "UnitLine.h"

#include <QObject>

class QTcpServer;
class SimUnit;

// The unit behind a serial-to-network adapter: a raw TCP listener on the loopback address that
// greets every connection with the telnet negotiation IAC DO SUPPRESS-GO-AHEAD (255 253 3) and
// then carries the framed protocol, each connection on a line of its own to the same unit.
class TcpLink : public QObject
{
    Q_OBJECT
public:
    static constexpr char Greeting[] = "\xff\xfd\x03";

    TcpLink(SimUnit &unit, const UnitLine::Settings &settings, QObject *parent = nullptr);

    // Port 0 picks a free port; port() tells which.
    bool listen(quint16 port, QString *error);
    quint16 port() const;

private:
    void accept();

    SimUnit &m_unit;
    UnitLine::Settings m_settings;
    QTcpServer *m_server;
};
