#pragma once

#include "vqCommExport.h"

#include <QSerialPort>
#include <QString>
#include <optional>

// The line settings text of a serial port, "38400,n,8,1": baud, parity letter (n, e, o, m, s),
// data bits and stop bits.
struct VQCOMM_EXPORT SerialSettings
{
    qint32 baudRate = 38400;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    static std::optional<SerialSettings> parse(const QString &text);
    QString toString() const;
};
