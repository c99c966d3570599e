#pragma once

#include "IvqTCPIPComm.h"

#include <QObject>
#include <QTcpSocket>
#include <functional>

// The raw TCP link. Opening returns at once; closing and the connection test wait with the
// event loop running, each for a bounded time, so a socket that never settles cannot hang the
// program. The socket's events are offered as signals for whoever holds the concrete class.
class VQCOMM_EXPORT vqTCPIPComm : public QObject, public IvqTCPIPComm
{
    Q_OBJECT
public:
    static constexpr const char *DefaultHost = "192.168.0.20";
    static constexpr qint32 DefaultPort = 23;
    // A close that still has bytes to deliver to a peer that stopped reading is cut off after this.
    static constexpr int CloseBoundMs = 2000;
    // A connection test to a host that never answers gives up after this.
    static constexpr int ConnectTestBoundMs = 5000;

    vqTCPIPComm();
    ~vqTCPIPComm() override;

    qint32 portNum() const override { return m_portNum; }
    void setPortNum(qint32 pNumber) override;
    void vqcConnect() override;
    void vqcDisconnect() override;
    void vqcSendData(const QByteArray &data) override;
    bool isConnected() const override { return socketState() != Closed; }
    QString hostAddress() const override { return m_hostAddress; }
    void setHostAddress(const QString &hAddress) override;
    bool ShowData(QByteArray &datastr) override;
    bool testConnect(const QString &hAddress) override;

    int socketState() const override;

    static int stateNumber(QAbstractSocket::SocketState state);

signals:
    void TCPIPConnect();
    void TCPIPDataArrival(qint64 bytesTotal);
    // Number and Scode are the socket error code; Source names this link.
    void TCPIPError(int Number, const QString &Description, int Scode, const QString &Source);
    void TCPIPSendComplete();

private:
    void closeSocket();
    void startConnection();
    // Runs the event loop until `condition` is false or `boundMs` have passed.
    void runEventsWhile(const std::function<bool()> &condition, int boundMs);
    void onErrorOccurred(QAbstractSocket::SocketError error);

    QTcpSocket m_socket;
    QString m_hostAddress = QLatin1String(DefaultHost);
    qint32 m_portNum = DefaultPort;
    bool m_errorSeen = false;
};
