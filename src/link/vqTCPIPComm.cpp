/*
 * Wraps a QTcpSocket as a link. Connecting starts the socket's asynchronous connect and returns at
 * once. Closing and the connection test run the event loop through runEventsWhile, each for a
 * bounded time. The socket's events are passed on as signals. An error also sets m_errorSeen:
 * startConnection clears it before each attempt, and testConnect reads it to reject a connection
 * that reported an error on the way.
 */
#include "vqTCPIPComm.h"

#include "modWait.h"

#include <QDeadlineTimer>
#include <QTimer>

namespace {
constexpr qint32 MaxPort = 65535;
constexpr quint8 Iac = 255;
constexpr quint8 Do = 253;
constexpr quint8 SuppressGoAhead = 3;
} // namespace

vqTCPIPComm::vqTCPIPComm()
{
    connect(&m_socket, &QTcpSocket::connected, this, &vqTCPIPComm::TCPIPConnect);
    // Passes on the count of all bytes now buffered, not just those that have just arrived.
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { emit TCPIPDataArrival(m_socket.bytesAvailable()); });
    connect(&m_socket, &QTcpSocket::bytesWritten, this, [this] {
        // bytesWritten can fire several times for one write, so completion is signalled only once
        // the write buffer is empty.
        if (m_socket.bytesToWrite() == 0)
            emit TCPIPSendComplete();
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &vqTCPIPComm::onErrorOccurred);
}

vqTCPIPComm::~vqTCPIPComm()
{
    // No waiting inside a destructor: the connection is dropped, and no event reaches a half-gone
    // object while it goes.
    m_socket.disconnect(this);
    // The disconnect comes first because abort can emit stateChanged or errorOccurred at once,
    // which would run this object's slots during destruction.
    m_socket.abort();
}

// Maps Qt's states to the interface's numbering; a value outside the switch counts as Closed, so
// isConnected reports false for it.
int vqTCPIPComm::stateNumber(QAbstractSocket::SocketState state)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState: return Closed;
    case QAbstractSocket::HostLookupState: return ResolvingHost;
    case QAbstractSocket::ConnectingState: return Connecting;
    case QAbstractSocket::ConnectedState: return Connected;
    case QAbstractSocket::BoundState: return Open;
    case QAbstractSocket::ListeningState: return Listening;
    case QAbstractSocket::ClosingState: return Closing;
    }
    return Closed;
}

int vqTCPIPComm::socketState() const
{
    return stateNumber(m_socket.state());
}

void vqTCPIPComm::onErrorOccurred(QAbstractSocket::SocketError error)
{
    m_errorSeen = true;
    // The socket error code fills both Number and Scode.
    emit TCPIPError(int(error), m_socket.errorString(), int(error), QStringLiteral("vqTCPIPComm"));
}

void vqTCPIPComm::runEventsWhile(const std::function<bool()> &condition, int boundMs)
{
    const QDeadlineTimer deadline(boundMs);
    // Each pass runs a nested loop until the socket changes state or the remaining time ends, then
    // checks the condition again. Example: with boundMs 2000 and a state change at 300 ms that
    // leaves the condition true, the next pass waits about 1700 ms more.
    while (condition() && !deadline.hasExpired()) {
        modWait::Loop loop;
        QTimer bound;
        bound.setSingleShot(true);
        loop.quitOn(&bound, &QTimer::timeout);
        loop.quitOn(&m_socket, &QAbstractSocket::stateChanged);
        bound.start(int(deadline.remainingTime()));
        loop.exec();
    }
}

void vqTCPIPComm::closeSocket()
{
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return;
    // A graceful close waits until unsent bytes are delivered; a peer that has stopped reading
    // would hold it forever, so it is cut off at the bound.
    m_socket.close();
    runEventsWhile([this] { return m_socket.state() != QAbstractSocket::UnconnectedState; }, CloseBoundMs);
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
}

void vqTCPIPComm::startConnection()
{
    m_errorSeen = false;
    // setPortNum keeps the port within 1..65535, so the cast to quint16 cannot wrap.
    m_socket.connectToHost(m_hostAddress, quint16(m_portNum));
}

void vqTCPIPComm::setPortNum(qint32 pNumber)
{
    // An out-of-range number is ignored and the old port stays.
    if (pNumber < 1 || pNumber > MaxPort)
        return;
    m_portNum = pNumber;
}

void vqTCPIPComm::vqcConnect()
{
    // connectToHost needs an unconnected socket, so any current connection is closed first, with
    // the bounded wait.
    closeSocket();
    startConnection();
}

void vqTCPIPComm::vqcDisconnect()
{
    closeSocket();
}

void vqTCPIPComm::vqcSendData(const QByteArray &data)
{
    // Data given while not connected is dropped.
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.write(data);
}

void vqTCPIPComm::setHostAddress(const QString &hAddress)
{
    // Changing the host drops the current connection, so the next connect goes to the new host.
    closeSocket();
    m_hostAddress = hAddress;
}

bool vqTCPIPComm::ShowData(QByteArray &datastr)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return false;
    // Everything buffered is consumed, whether or not it counts as data.
    datastr = m_socket.readAll();
    if (datastr.size() < 3)
        return !datastr.isEmpty();
    // An adapter that opens with a telnet negotiation (IAC DO SUPPRESS-GO-AHEAD) has sent no data.
    return !(quint8(datastr[0]) == Iac && quint8(datastr[1]) == Do && quint8(datastr[2]) == SuppressGoAhead);
}

bool vqTCPIPComm::testConnect(const QString &hAddress)
{
    setHostAddress(hAddress);
    startConnection();
    // Waits only while the lookup or connect is still in progress, so a refusal ends the wait
    // early.
    runEventsWhile([this] {
        const auto state = m_socket.state();
        return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
    }, ConnectTestBoundMs);
    // A connection that reported an error on the way counts as failed.
    if (m_socket.state() == QAbstractSocket::ConnectedState && !m_errorSeen)
        return true;
    // Abort drops a half-made attempt and the error flag is cleared, so the next connect starts
    // afresh.
    m_socket.abort();
    m_errorSeen = false;
    return false;
}
