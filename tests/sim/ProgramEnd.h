#pragma once

#include "FrameDecoder.h"
#include "SimRequest.h"

#include <QSerialPort>
#include <QTest>

// The program's end of the line: a real serial port on the pseudo-terminal.
struct ProgramEnd
{
    explicit ProgramEnd(const QString &device)
    {
        port.setPortName(device);
        port.setBaudRate(38400);
        opened = port.open(QIODevice::ReadWrite);
        QObject::connect(&port, &QSerialPort::readyRead, [this] { received += port.readAll(); });
    }

    // The first good answer frame to `command`, waiting with the event loop running.
    QByteArray ask(quint8 command, const QByteArray &params = {})
    {
        received.clear();
        port.write(SimRequest::frame(SimRequest::MasterCode, command, params));
        QByteArray body;
        const auto answered = [&] {
            FrameDecoder d;
            for (char c : std::as_const(received))
                if (d.push(c) == FrameDecoder::Event::Frame && d.checksumOk()) {
                    body = d.body();
                    return true;
                }
            return false;
        };
        return QTest::qWaitFor(answered, 10000) ? body : QByteArray();
    }

    QSerialPort port;
    bool opened = false;
    QByteArray received;
};
