#include "vqSerialComm.h"

#include "LinkError.h"
#include "LinkPacket.h"
#include "ResponseCollector.h"
#include "modWait.h"

#include "KorvoFrame.h"

#include "SerialPortInventory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <utility>

#include <cerrno>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

vqSerialComm::vqSerialComm()
{
    m_tmrResponse.setSingleShot(true);
    m_tmrResponse.setTimerType(Qt::PreciseTimer);
    m_tmrResponse.setInterval(DefaultTimeout);
    m_tmrQuiet.setSingleShot(true);
    m_tmrQuiet.setTimerType(Qt::PreciseTimer);
    m_tmrQuiet.setInterval(QuietTimeMs);
    connect(&m_tmrQuiet, &QTimer::timeout, this, &vqSerialComm::sendRequest);
    connect(&m_tmrResponse, &QTimer::timeout, this, &vqSerialComm::onResponseTimeout);
    connect(&m_port, &QSerialPort::aboutToClose, this, &vqSerialComm::endOnClose);

    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.setReadBufferSize(0);
    setSettings(QStringLiteral("38400,n,8,1"));

    connect(&m_port, &QSerialPort::readyRead, this, &vqSerialComm::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &vqSerialComm::onError);
}

vqSerialComm::~vqSerialComm()
{
    // No waiting inside a destructor: what is still waiting on the line is simply discarded.
    abandonExchange();
    if (m_port.isOpen()) {
        m_port.clear(QSerialPort::Input);
        m_port.close();
    }
}

void vqSerialComm::setDevicePath(const QString &path)
{
    if (m_port.isOpen())
        m_port.close();
    m_devicePath = path;
}

QString vqSerialComm::deviceName() const
{
    if (!m_devicePath.isEmpty())
        return m_devicePath;
    if (!m_portMapDirectory.isEmpty()) {
        const QFileInfo mapped(m_portMapDirectory + QStringLiteral("/COM") + QString::number(m_portNum));
        if (mapped.isSymLink())
            return mapped.symLinkTarget();
        if (mapped.exists())
            return mapped.absoluteFilePath();
    }
    if (m_portTable) {
        const QString kept = m_portTable(m_portNum);
        if (!kept.isEmpty())
            return kept;
    }
    return QStringLiteral("/dev/ttyS") + QString::number(m_portNum - 1);
}

PortOpenFailure vqSerialComm::failureOf(const QString &device) const
{
    PortOpenFailure failure;
    failure.device = device;
    failure.port = m_devicePath.isEmpty() ? m_portNum : 0;
    failure.holder = SerialLineHolder::of(device);
    if (failure.holder.isHeld())
        return failure;
    const QByteArray path = QFile::encodeName(device);
    struct stat node {};
    if (::stat(path.constData(), &node) == 0) {
        if (const group *owner = ::getgrgid(node.st_gid))
            failure.deviceGroup = QString::fromLocal8Bit(owner->gr_name);
    }
    if (::access(path.constData(), R_OK | W_OK) != 0)
        failure.error = errno;
    else if (m_port.error() == QSerialPort::NoError)
        failure.error = EBUSY; // the line is locked by a descriptor of another open
    else
        failure.detail = m_port.errorString();
    return failure;
}

void vqSerialComm::openPort()
{
    if (m_port.isOpen())
        return;
    // The real device is opened, so that every name of one line takes the same lock.
    const QString device = SerialPortInventory::resolved(deviceName());
    m_port.setPortName(device);
    m_answeredWhole = false;
    m_openFailure = {};
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_openFailure = failureOf(device);
        return;
    }
    // Programs that lock by descriptor (and this one, when the lock folder cannot be written)
    // see the line as taken too.
    if (::flock(m_port.handle(), LOCK_EX | LOCK_NB) != 0) {
        m_port.close();
        m_port.clearError();
        m_openFailure = failureOf(device);
        return;
    }
    // A pseudo-terminal has no modem lines and refuses these; the port is open all the same.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
}

void vqSerialComm::onError(QSerialPort::SerialPortError error)
{
    // The device went away (unplugged adapter, ended simulator): the port cannot be used again.
    if (error == QSerialPort::ResourceError && m_port.isOpen())
        m_port.close();
}

void vqSerialComm::onReadyRead()
{
    switch (m_phase) {
    case Phase::Draining:
        // A late answer: it goes, and the line must be quiet again before the request.
        m_port.readAll();
        m_tmrQuiet.start();
        return;
    case Phase::Answering:
        collectAnswer();
        return;
    case Phase::Idle:
        break;
    }
    if (m_onCommState && m_onCommEvent)
        m_onCommEvent(m_port.readAll());
}

bool vqSerialComm::beginExchange(const QByteArray &body, ExchangeDone done)
{
    if (!m_port.isOpen() || m_phase != Phase::Idle)
        return false;
    m_request = LinkPacket::encode(body);
    m_done = std::move(done);
    m_phase = Phase::Draining;
    // The response time bounds the drain too: a line that never falls quiet still gets the request.
    restartResponseTimer();
    const bool bytesWaiting = !m_port.readAll().isEmpty();
    // After a whole answer no late one can come, so the request need not wait for quiet.
    if (m_answeredWhole && !bytesWaiting)
        sendRequest();
    else
        m_tmrQuiet.start();
    return true;
}

void vqSerialComm::sendRequest()
{
    if (m_phase != Phase::Draining)
        return;
    m_tmrQuiet.stop();
    m_phase = Phase::Answering;
    m_collector.reset();
    DirectOutput(m_request);
    if (m_phase == Phase::Answering) {
        startAnswerDeadline();
        restartResponseTimer();
    }
}

void vqSerialComm::collectAnswer()
{
    if (m_port.bytesAvailable() == 0)
        return;
    // The time-out counts from the last byte received.
    restartResponseTimer();
    char byte = 0;
    while (!m_collector.isFinished() && m_port.getChar(&byte))
        m_collector.feed(quint8(byte));
    if (m_collector.isFinished() || m_answerDeadline.hasExpired())
        finishExchange();
}

void vqSerialComm::onResponseTimeout()
{
    if (m_phase == Phase::Draining)
        sendRequest();
    else if (m_phase == Phase::Answering)
        finishExchange();
}

void vqSerialComm::endOnClose()
{
    if (m_phase == Phase::Idle)
        return;
    endUnanswered(std::exchange(m_done, {}));
}

void vqSerialComm::endUnanswered(ExchangeDone done)
{
    abandonExchange();
    m_answeredWhole = false;
    if (done)
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done(false, QByteArray()); }, Qt::QueuedConnection);
}

void vqSerialComm::finishExchange()
{
    if (m_phase == Phase::Idle)
        return;
    m_tmrQuiet.stop();
    m_tmrResponse.stop();
    clearAnswerDeadline();
    m_phase = Phase::Idle;
    QByteArray answer;
    const bool valid = LinkPacket::verify(m_collector.received(), answer);
    m_answeredWhole = valid && m_collector.isComplete();
    m_collector.reset();
    if (const ExchangeDone done = std::exchange(m_done, {}))
        done(valid, answer);
}

void vqSerialComm::abandonExchange()
{
    m_done = {};
    m_phase = Phase::Idle;
    m_tmrQuiet.stop();
    m_tmrResponse.stop();
    clearAnswerDeadline();
    m_collector.reset();
}

void vqSerialComm::DirectOutput(const QByteArray &data)
{
    if (!m_port.isOpen())
        return;
    // Whatever goes out may be answered.
    m_answeredWhole = false;
    if (m_port.write(data) < 0 && m_port.error() == QSerialPort::ResourceError) {
        m_port.close();
        return;
    }
    m_port.flush();
}

void vqSerialComm::restartResponseTimer()
{
    m_tmrResponse.stop();
    qint64 interval = std::max<int>(0, m_timeout);
    if (!m_answerDeadline.isForever())
        interval = std::min(interval, m_answerDeadline.remainingTime());
    m_tmrResponse.setInterval(int(interval));
    m_tmrResponse.start();
}

int vqSerialComm::answerDeadlineMs() const
{
    // Ten bits a byte: start, eight data bits and stop.
    const qint64 frameMs = qint64(ResponseCollector::MaxFrameBytes) * 10 * 1000 / std::max(1, m_settings.baudRate);
    return int(std::max<int>(0, m_timeout) + frameMs);
}

void vqSerialComm::waitForInput()
{
    if (!m_port.isOpen() || m_port.bytesAvailable() > 0 || responseTimeFired())
        return;
    modWait::Loop loop;
    loop.quitOn(&m_port, &QSerialPort::readyRead);
    loop.quitOn(&m_port, &QSerialPort::aboutToClose);
    loop.quitOn(&m_port, &QSerialPort::errorOccurred);
    loop.quitOn(&m_tmrResponse, &QTimer::timeout);
    loop.exec();
}

QByteArray vqSerialComm::GetRawBuffer(bool PassOnEmpty)
{
    // The pending events run here too, so this counts as a wait.
    const modWait::NestedWait counted;
    QByteArray result;
    restartResponseTimer();
    while (m_port.isOpen()) {
        modWait::processPending();
        if (!m_port.isOpen())
            break;
        result += m_port.readAll();
        if (m_port.bytesAvailable() == 0) {
            modWait::Wait(QuietTimeMs);
            if (m_port.isOpen() && m_port.bytesAvailable() == 0 && (!result.isEmpty() || PassOnEmpty))
                break;
        }
        if (responseTimeFired())
            break;
    }
    m_checksum = 0;
    return result;
}

void vqSerialComm::ClearBuffer()
{
    // The quiet wait throws away a late answer to an earlier request. After a whole answer no
    // such answer can come, so unless bytes are already waiting the request goes out at once.
    if (m_answeredWhole && m_port.isOpen()) {
        modWait::processPending();
        if (m_port.isOpen() && m_port.bytesAvailable() == 0)
            return;
    }
    GetRawBuffer(true);
}

void vqSerialComm::vqcConnect()
{
    openPort();
}

void vqSerialComm::vqcDisconnect()
{
    // A running exchange ends unanswered, and only once the port is closed: its `done` must
    // not find the line still open and start another exchange in the middle of this.
    ExchangeDone running = std::exchange(m_done, {});
    abandonExchange();
    ClearBuffer();
    if (m_port.isOpen())
        m_port.close();
    endUnanswered(std::move(running));
}

void vqSerialComm::StartPacket()
{
    m_checksum = 0;
    DirectOutput(QByteArray(1, char(KorvoFrame::End)));
}

void vqSerialComm::SendData(quint8 data)
{
    if (int(m_checksum) + data > LinkPacket::MaxRequestSum)
        throw LinkError::overflow();
    m_checksum = qint16(m_checksum + data);
    QByteArray escaped;
    LinkPacket::appendEscaped(escaped, data);
    DirectOutput(escaped);
}

void vqSerialComm::EndPacket()
{
    const qint16 sum = m_checksum;
    SendData(quint8(sum % 256));
    SendData(quint8(sum / 256));
    DirectOutput(QByteArray(1, char(KorvoFrame::End)));
}

void vqSerialComm::SendPassword(const QByteArray &pw)
{
    for (char c : LinkPacket::accessCodeField(pw)) {
        SendData(quint8(c));
        modWait::processPending();
    }
}

void vqSerialComm::setSettings(const QString &sets)
{
    const auto parsed = SerialSettings::parse(sets);
    if (!parsed)
        return;
    m_settings = *parsed;
    m_port.setBaudRate(m_settings.baudRate);
    m_port.setParity(m_settings.parity);
    m_port.setDataBits(m_settings.dataBits);
    m_port.setStopBits(m_settings.stopBits);
    m_port.clearError();
}

void vqSerialComm::setPortNum(qint16 pNumber)
{
    if (pNumber < 1 || pNumber > 255)
        return;
    if (m_port.isOpen())
        m_port.close();
    m_portNum = pNumber;
}

bool vqSerialComm::ShowData(QByteArray &datastr)
{
    if (!m_port.isOpen())
        return false;
    datastr = m_port.read(1);
    return !datastr.isEmpty();
}

bool vqSerialComm::GetResponse(QByteArray &datastr)
{
    if (!m_port.isOpen())
        return false;
    datastr.clear();

    m_answeredWhole = false;
    ResponseCollector collector;
    startAnswerDeadline();
    restartResponseTimer();
    while (m_port.isOpen() && !collector.isFinished() && !m_answerDeadline.hasExpired()) {
        if (m_port.bytesAvailable() > 0) {
            // The time-out counts from the last byte received.
            restartResponseTimer();
            char byte = 0;
            while (!collector.isFinished() && m_port.getChar(&byte))
                collector.feed(quint8(byte));
            modWait::processPending();
        } else if (responseTimeFired()) {
            break;
        } else {
            waitForInput();
        }
    }
    clearAnswerDeadline();
    const bool valid = LinkPacket::verify(collector.received(), datastr);
    m_answeredWhole = valid && collector.isComplete();
    return valid;
}

bool vqSerialComm::testConnect(qint16 whichPort)
{
    setPortNum(whichPort);
    if (m_port.isOpen())
        return true;
    openPort();
    return m_port.isOpen();
}
