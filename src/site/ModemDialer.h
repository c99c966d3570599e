#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class IvqSerialComm;

// The Hayes dialogue in front of a unit behind a modem: the init string, then ATDT and up to
// a minute of waiting for CONNECT, reporting every modem reply.
class ModemDialer : public QObject
{
    Q_OBJECT
public:
    static constexpr int ConnectWaitSeconds = 60;
    static constexpr int PollEveryMs = 2000;

    explicit ModemDialer(IvqSerialComm &link);

    // Returns the modem's last reply to the dialling (CONNECT, BUSY …); empty when the modem did
    // not accept the init string or said nothing, or when the strings were refused unsent.
    QByteArray dial(const QString &settings, const QString &phoneNumber);
    // Seconds since "ATDT" went out; -1 when the modem never got that far.
    qint64 secondsSinceDialling() const { return m_dialStarted.isValid() ? m_dialStarted.elapsed() / 1000 : -1; }

    // Why the init string or the phone number cannot go to the modem, or "" when both can. A
    // control character (a CR above all) would end the command line early and let the rest
    // run as a command of its own; the settings come from site files, so they are outside input.
    static QString problem(const QString &settings, const QString &phoneNumber);

    // A reply as the message log shows it: CR LF removed, other CRs as four blanks.
    static QString shown(const QByteArray &reply);

signals:
    void message(const QString &text);

private:
    IvqSerialComm &m_link;
    QElapsedTimer m_dialStarted;
};
