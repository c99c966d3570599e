#pragma once

#include "IvqLink.h"

#include <QByteArray>
#include <QString>

// The raw TCP link to a unit or to a serial-to-network adapter on its telnet port.
// The first 10 operations keep the order of the link's interface slots; callers of the compiled
// interface rely on it. Received and sent bytes are QByteArrays, one byte per character.
class VQCOMM_EXPORT IvqTCPIPComm : public IvqLink
{
public:
    // Socket states as the program numbers them; any other state keeps its own number.
    enum SocketState : int { Closed = 0, Open = 1, Listening = 2, ResolvingHost = 5, Connecting = 6, Connected = 7, Closing = 8 };

    virtual qint32 portNum() const = 0;                              // 1
    virtual void setPortNum(qint32 pNumber) = 0;                     // 2
    virtual void vqcConnect() = 0;                                   // 3
    virtual void vqcDisconnect() = 0;                                // 4
    virtual void vqcSendData(const QByteArray &data) = 0;            // 5
    virtual bool isConnected() const = 0;                            // 6
    virtual QString hostAddress() const = 0;                         // 7
    virtual void setHostAddress(const QString &hAddress) = 0;        // 8
    virtual bool ShowData(QByteArray &datastr) = 0;                  // 9
    virtual bool testConnect(const QString &hAddress) = 0;           // 10

    // Added after the original slots.
    virtual int socketState() const = 0;                             // 11
};
