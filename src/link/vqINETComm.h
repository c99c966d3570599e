#pragma once

#include "IvqINETComm.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

class QNetworkReply;

// The HTTP link. A fetch waits, with the event loop running, until an earlier request on this
// link has finished (at most `Timeout`), then fetches the page; the request itself is bounded
// too, so no wait of this link is open-ended.
class VQCOMM_EXPORT vqINETComm : public QObject, public IvqINETComm
{
    Q_OBJECT
public:
    static constexpr qint16 DefaultTimeout = 5000;
    static constexpr qint32 DefaultPort = 80;
    // How often a request waiting for an earlier one looks again.
    static constexpr int BusyPollMs = 200;
    // A request is given up when no byte has moved for this long...
    static constexpr int RequestIdleTimeoutMs = 3000;
    // ...or when it has taken this long in all (a server trickling bytes).
    static constexpr int RequestTotalTimeoutMs = 30000;
    // The unit's pages are a few kilobytes; anything far larger is not one of them.
    static constexpr qint64 MaxPageBytes = 4 * 1024 * 1024;

    vqINETComm();
    ~vqINETComm() override;

    QByteArray vqcDownload(const QString &sHost, qint32 lPort, const QString &sFile) override;
    QByteArray HTTPReq_GET(const QString &sHost, qint32 sPort, const QString &sRequest, bool waitForComplete) override;
    void vqcConnect() override { m_connected = true; }
    void vqcDisconnect() override;
    bool isBusy() const override { return m_busy; }
    bool isConnected() const override { return m_connected; }
    qint16 Timeout() const override { return m_timeout; }
    void setTimeout(qint16 newvalue) override { m_timeout = newvalue; }
    qint32 portNum() const override { return m_portNum; }
    void setPortNum(qint32 pNumber) override;
    QString SIDPW() const override { return m_password; }
    void setSIDPW(const QString &password) override { m_password = password; }
    QString hostAddress() const override { return m_hostAddress; }
    void setHostAddress(const QString &hAddress) override { m_hostAddress = hAddress; }

private:
    // Throws LinkError when the transfer fails; empty when an earlier request did not finish in time.
    QByteArray fetch(const QString &host, qint32 port, const QString &page);
    void waitForEarlierRequest();

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_transfer;
    QString m_password;
    QString m_hostAddress;
    qint32 m_portNum = DefaultPort;
    qint16 m_timeout = DefaultTimeout;
    bool m_connected = false;
    bool m_busy = false;
};
