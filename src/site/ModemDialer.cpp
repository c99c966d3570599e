/*
 * Runs the modem's Hayes dialogue over a serial link and reports every reply through message().
 * The init string and the phone number are first checked by problem(), and nothing goes out if
 * either fails. Then "AT" plus the settings is sent and its answer checked for OK. Then ATDT is
 * sent, and the link is polled until CONNECT, the link drops or the wait runs out.
 */
#include "ModemDialer.h"

#include "IvqSerialComm.h"
#include "modWait.h"

#include <QCoreApplication>
#include <QRegularExpression>

ModemDialer::ModemDialer(IvqSerialComm &link) : m_link(link) {}

QString ModemDialer::shown(const QByteArray &reply)
{
    QByteArray text = reply;
    // CR LF pairs go first, so only lone CRs become four blanks; "\r\nOK\r\n" shows as "OK".
    text.replace("\r\n", "");
    text.replace("\r", "    ");
    return QString::fromLatin1(text);
}

QString ModemDialer::problem(const QString &settings, const QString &phoneNumber)
{
    // What a dial string is made of: digits, the tone keys, the dial modifiers (pause, wait for
    // tone, flash, quiet answer, return to command mode) and the separators people type.
    static const QString dialCharacters = QStringLiteral("0123456789*#ABCDabcdPpTtRrWw,@!;+-() .");
    const auto refused = [](const QString &what, const QString &text, QChar c) {
        return QStringLiteral("The modem's %1 \"%2\" holds a character the modem must not be sent (code %3); "
                              "nothing was sent.")
            .arg(what, QString(text).replace(QRegularExpression(QStringLiteral("[\\x00-\\x1F\\x7F]")),
                                                 QStringLiteral("?")))
            .arg(c.unicode());
    };
    // The init string may hold any printable ASCII (0x20 to 0x7E), while the phone number is held
    // to the dial characters above.
    for (const QChar c : settings) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return refused(QStringLiteral("init string"), settings, c);
    }
    for (const QChar c : phoneNumber) {
        if (!dialCharacters.contains(c))
            return refused(QStringLiteral("phone number"), phoneNumber, c);
    }
    return QString();
}

QByteArray ModemDialer::dial(const QString &settings, const QString &phoneNumber)
{
    if (const QString why = problem(settings, phoneNumber); !why.isEmpty()) {
        emit message(why);
        return QByteArray();
    }
    m_link.DirectOutput("AT" + settings.toLatin1() + "\r");
    // The init answer is whatever the link has buffered after 100 ms; a slower modem leaves it
    // empty, and the dial is then given up.
    modWait::Wait(100);
    const QByteArray init = m_link.GetRawBuffer(false);
    emit message(QStringLiteral("Modem response: ") + shown(init));
    // The answer must hold an OK that starts a line. An echo of the command alone, or an ERROR,
    // ends the dial with an empty result.
    if (!init.contains("\r\nOK"))
        return QByteArray();

    modWait::Wait(100);
    m_link.DirectOutput("ATDT " + phoneNumber.toLatin1() + "\r");
    m_dialStarted.start();
    const modWait::NestedWait counted;
    QByteArray reply;
    // With a 60 s limit and 2 s between reads, the loop reads about thirty times. Each read
    // replaces `reply`, so CONNECT is looked for in the latest read only.
    while (m_link.isConnected() && m_dialStarted.elapsed() < ConnectWaitSeconds * 1000
           && !reply.contains("CONNECT")) {
        modWait::Wait(PollEveryMs);
        reply = m_link.GetRawBuffer(false);
        if (!reply.isEmpty()) {
            QByteArray plain = reply;
            plain.replace('\r', "").replace('\n', "");
            emit message(QStringLiteral("Modem response: ") + QString::fromLatin1(plain));
        }
        // Lets the event loop run between reads, so the window keeps answering during the wait.
        QCoreApplication::processEvents();
    }
    emit message(QStringLiteral("Modem response: ") + QString::fromLatin1(QByteArray(reply).replace("\r\n", "")));
    return reply;
}
