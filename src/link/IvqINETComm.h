#pragma once

#include "IvqLink.h"

#include <QByteArray>
#include <QString>

// The HTTP link to a unit's web server: fetches one page and returns its body bytes.
// The first 14 operations keep the order of the link's interface slots; callers of the compiled
// interface rely on it.
class VQCOMM_EXPORT IvqINETComm : public IvqLink
{
public:
    // Empty on any error.
    virtual QByteArray vqcDownload(const QString &sHost, qint32 lPort, const QString &sFile) = 0;  // 1
    // Raises a LinkError when the transfer fails.
    virtual QByteArray HTTPReq_GET(const QString &sHost, qint32 sPort, const QString &sRequest,
                                   bool waitForComplete) = 0;                                     // 2
    virtual void vqcConnect() = 0;                                   // 3
    virtual void vqcDisconnect() = 0;                                // 4
    virtual bool isBusy() const = 0;                                 // 5
    virtual bool isConnected() const = 0;                            // 6
    virtual qint16 Timeout() const = 0;                              // 7
    virtual void setTimeout(qint16 newvalue) = 0;                    // 8
    virtual qint32 portNum() const = 0;                              // 9
    virtual void setPortNum(qint32 pNumber) = 0;                     // 10
    virtual QString SIDPW() const = 0;                               // 11
    virtual void setSIDPW(const QString &password) = 0;              // 12
    virtual QString hostAddress() const = 0;                         // 13
    virtual void setHostAddress(const QString &hAddress) = 0;        // 14
};
