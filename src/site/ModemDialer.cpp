#include "ModemDialer.h"

#include "IvqSerialComm.h"
#include "modWait.h"

#include <QCoreApplication>

ModemDialer::ModemDialer(IvqSerialComm &link) : m_link(link) {}

QString ModemDialer::shown(const QByteArray &reply)
{
    QByteArray text = reply;
    text.replace("\r\n", "");
    text.replace("\r", "    ");
    return QString::fromLatin1(text);
}

QByteArray ModemDialer::dial(const QString &settings, const QString &phoneNumber)
{
    m_link.DirectOutput("AT" + settings.toLatin1() + "\r");
    modWait::Wait(100);
    const QByteArray init = m_link.GetRawBuffer(false);
    emit message(QStringLiteral("Modem response: ") + shown(init));
    if (!init.contains("\r\nOK"))
        return QByteArray();

    modWait::Wait(100);
    m_link.DirectOutput("ATDT " + phoneNumber.toLatin1() + "\r");
    m_dialStarted.start();
    const modWait::NestedWait counted;
    QByteArray reply;
    while (m_link.isConnected() && m_dialStarted.elapsed() < ConnectWaitSeconds * 1000
           && !reply.contains("CONNECT")) {
        modWait::Wait(PollEveryMs);
        reply = m_link.GetRawBuffer(false);
        if (!reply.isEmpty()) {
            QByteArray plain = reply;
            plain.replace('\r', "").replace('\n', "");
            emit message(QStringLiteral("Modem response: ") + QString::fromLatin1(plain));
        }
        QCoreApplication::processEvents();
    }
    emit message(QStringLiteral("Modem response: ") + QString::fromLatin1(QByteArray(reply).replace("\r\n", "")));
    return reply;
}
