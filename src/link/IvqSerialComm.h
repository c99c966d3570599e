#pragma once

#include "IvqLink.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The serial link (serial line or modem) that carries the framed command protocol.
// The first 21 operations keep the order of the link's interface slots; callers of the compiled
// interface rely on it. Texts that carry line bytes are QByteArrays, one byte per character.
class VQCOMM_EXPORT IvqSerialComm : public IvqLink
{
public:
    virtual void DirectOutput(const QByteArray &data) = 0;           // 1
    virtual void ClearBuffer() = 0;                                  // 2
    virtual void setONCommState(bool bONCommState) = 0;              // 3
    virtual bool ONCommState() const = 0;                            // 4
    virtual QByteArray GetRawBuffer(bool PassOnEmpty) = 0;           // 5
    virtual void vqcConnect() = 0;                                   // 6
    virtual void vqcDisconnect() = 0;                                // 7
    virtual void StartPacket() = 0;                                  // 8
    virtual void EndPacket() = 0;                                    // 9
    virtual void SendData(quint8 data) = 0;                          // 10
    virtual void SendPassword(const QByteArray &pw) = 0;             // 11
    virtual bool isConnected() const = 0;                            // 12
    virtual qint16 Timeout() const = 0;                              // 13
    virtual void setTimeout(qint16 newvalue) = 0;                    // 14
    virtual QString Settings() const = 0;                            // 15
    virtual void setSettings(const QString &sets) = 0;               // 16
    virtual qint16 portNum() const = 0;                              // 17
    virtual void setPortNum(qint16 pNumber) = 0;                     // 18
    virtual bool ShowData(QByteArray &datastr) = 0;                  // 19
    virtual bool GetResponse(QByteArray &datastr) = 0;               // 20
    virtual bool testConnect(qint16 whichPort) = 0;                  // 21

    // Added after the original slots.
    // Folder where "COM<n>" entries map port numbers to any device (a symlink to a tty or pty).
    virtual void setPortMapDirectory(const QString &directory) = 0;  // 22
    // The device that port number n opens: the port map's entry, else the port table's, else
    // /dev/ttyS<n-1>.
    virtual QString deviceName() const = 0;                          // 23
    // Receives OnCommEvent(data) while ONCommState is on.
    virtual void setOnCommEvent(std::function<void(const QByteArray &)> handler) = 0; // 24

    // One request and its answer without a nested event loop, so that exchanges on other lines
    // never wait on the stack for this one. The line is drained first as ClearBuffer drains
    // it, then the frame of `body` goes out; `done(valid, answer)` runs from the event loop
    // with what GetResponse would have given once the answer frame is whole, the time-out has
    // passed or the port has closed. Returns false, and never calls `done`, when the port is
    // closed or an exchange is already running.
    using ExchangeDone = std::function<void(bool valid, const QByteArray &answer)>;
    virtual bool beginExchange(const QByteArray &body, ExchangeDone done) = 0; // 25
    // Ends a running exchange at once without calling its `done`; nothing more goes out for it.
    virtual void abandonExchange() = 0;                              // 26

    // The program's port table: the device path kept for a port number, "" for none. It is asked
    // each time a port opens, so a number given out after the link was made is found.
    using PortTable = std::function<QString(qint16 portNumber)>;
    virtual void setPortTable(PortTable table) = 0;                  // 27
    // Why the last open failed: the port and its device, the system's reason and the remedy; ""
    // once a port opened.
    virtual QString openFailure() const = 0;                         // 28
    // A device named outright (a command line's --device): it opens whatever the port number,
    // and messages name it alone. An empty path goes back to the number.
    virtual void setDevicePath(const QString &path) = 0;             // 29
};
