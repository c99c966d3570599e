/*
 * Converts between the line settings text and its four fields. parse accepts only exactly four
 * comma-separated parts with a positive baud, a known parity letter in either case, 5 to 8 data
 * bits and a stop of 1, 1.5 or 2, so "38400,n,8" yields nothing. toString writes the fields back
 * in the same form.
 */
#include "SerialSettings.h"

#include <QStringList>

std::optional<SerialSettings> SerialSettings::parse(const QString &text)
{
    // Each part is trimmed and the parity lowered, so " 9600 , E , 7 , 2 " parses as 9600 baud,
    // even parity, 7 data bits and two stop bits.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;

    SerialSettings s;
    bool ok = false;
    s.baudRate = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baudRate <= 0)
        return std::nullopt;

    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        s.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        s.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        s.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("m"))
        s.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s"))
        s.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return std::nullopt;
    // QSerialPort's Data5 to Data8 carry the values 5 to 8, so the checked number converts
    // directly.
    s.dataBits = QSerialPort::DataBits(bits);

    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        s.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return s;
}

QString SerialSettings::toString() const
{
    // Parity values other than the four named letters write as "n", and stop bits other than two
    // or one and a half write as "1".
    QChar parityLetter = QLatin1Char('n');
    switch (parity) {
    case QSerialPort::EvenParity: parityLetter = QLatin1Char('e'); break;
    case QSerialPort::OddParity: parityLetter = QLatin1Char('o'); break;
    case QSerialPort::MarkParity: parityLetter = QLatin1Char('m'); break;
    case QSerialPort::SpaceParity: parityLetter = QLatin1Char('s'); break;
    default: break;
    }
    const QString stop = stopBits == QSerialPort::TwoStop          ? QStringLiteral("2")
                         : stopBits == QSerialPort::OneAndHalfStop ? QStringLiteral("1.5")
                                                                   : QStringLiteral("1");
    return QStringLiteral("%1,%2,%3,%4").arg(baudRate).arg(parityLetter).arg(int(dataBits)).arg(stop);
}
