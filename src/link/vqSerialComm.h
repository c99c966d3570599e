#pragma once

#include "IvqSerialComm.h"
#include "PortOpenFailure.h"
#include "ResponseCollector.h"
#include "SerialSettings.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

// The serial link: frames requests byte by byte, reads one answer frame with an inter-byte
// time-out, and lets the event loop run whenever it waits. Because the time-out restarts with
// every byte, an answer also has an overall deadline: the time-out plus the time the line needs
// to carry the largest frame, so that a line of endless noise cannot hold an exchange forever. beginExchange does the same without
// waiting: the drain, the request and the answer are steps taken as the line's bytes and
// timers arrive.
class VQCOMM_EXPORT vqSerialComm : public QObject, public IvqSerialComm
{
    Q_OBJECT
public:
    static constexpr qint16 DefaultTimeout = 2000;
    static constexpr int QuietTimeMs = 25;

    vqSerialComm();
    ~vqSerialComm() override;

    void DirectOutput(const QByteArray &data) override;
    void ClearBuffer() override;
    void setONCommState(bool bONCommState) override { m_onCommState = bONCommState; }
    bool ONCommState() const override { return m_onCommState; }
    QByteArray GetRawBuffer(bool PassOnEmpty) override;
    void vqcConnect() override;
    void vqcDisconnect() override;
    void StartPacket() override;
    void EndPacket() override;
    void SendData(quint8 data) override;
    void SendPassword(const QByteArray &pw) override;
    bool isConnected() const override { return m_port.isOpen(); }
    qint16 Timeout() const override { return m_timeout; }
    void setTimeout(qint16 newvalue) override { m_timeout = newvalue; }
    QString Settings() const override { return m_settings.toString(); }
    void setSettings(const QString &sets) override;
    qint16 portNum() const override { return m_portNum; }
    void setPortNum(qint16 pNumber) override;
    bool ShowData(QByteArray &datastr) override;
    bool GetResponse(QByteArray &datastr) override;
    bool testConnect(qint16 whichPort) override;

    void setPortMapDirectory(const QString &directory) override { m_portMapDirectory = directory; }
    QString deviceName() const override;
    void setOnCommEvent(std::function<void(const QByteArray &)> handler) override { m_onCommEvent = std::move(handler); }
    bool beginExchange(const QByteArray &body, ExchangeDone done) override;
    void abandonExchange() override;
    void setPortTable(PortTable table) override { m_portTable = std::move(table); }
    void setDevicePath(const QString &path) override;
    QString openFailure() const override { return m_openFailure.isEmpty() ? QString() : m_openFailure.text(); }

private:
    enum class Phase { Idle, Draining, Answering };

    void sendRequest();
    void collectAnswer();
    void onResponseTimeout();
    // The port is closing under a running exchange: it ends unanswered.
    void endOnClose();
    // Its `done` runs from the event loop, never inside the code that closed the port.
    void endUnanswered(ExchangeDone done);
    void finishExchange();
    // The response timer never runs past the answer's deadline.
    void restartResponseTimer();
    int answerDeadlineMs() const;
    void startAnswerDeadline() { m_answerDeadline.setRemainingTime(answerDeadlineMs(), Qt::PreciseTimer); }
    void clearAnswerDeadline() { m_answerDeadline = QDeadlineTimer(QDeadlineTimer::Forever); }
    bool responseTimeFired() const { return !m_tmrResponse.isActive(); }
    // Runs the event loop until bytes arrive, the response time ends or the port goes away.
    void waitForInput();
    void openPort();
    PortOpenFailure failureOf(const QString &device) const;
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QTimer m_tmrResponse;
    QDeadlineTimer m_answerDeadline{QDeadlineTimer::Forever};
    SerialSettings m_settings;
    QString m_portMapDirectory;
    PortTable m_portTable;
    QString m_devicePath;
    PortOpenFailure m_openFailure;
    std::function<void(const QByteArray &)> m_onCommEvent;
    qint16 m_timeout = DefaultTimeout;
    qint16 m_portNum = 1;
    qint16 m_checksum = 0;
    bool m_onCommState = false;
    // The last request was answered with a whole frame and nothing has been sent since: the
    // unit has nothing more to say, so there is no late answer for the next drain to wait out.
    bool m_answeredWhole = false;

    // The exchange begun without waiting.
    Phase m_phase = Phase::Idle;
    QByteArray m_request;
    ExchangeDone m_done;
    ResponseCollector m_collector;
    QTimer m_tmrQuiet;
};
