#pragma once

#include "OutgoingMail.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>

class Clock;
class MailDelivery;

// The program's one mailer: callers hand it whole messages, it queues them and delivers one at a
// time over SMTP or through the local mail system, and reports progress and failures through
// Feedback. A failed or timed-out message is not retried here; the next one goes on, and
// messageDone tells the caller whether another try later may succeed.
class SMTPMailer : public QObject
{
    Q_OBJECT
public:
    static constexpr int QueueIntervalMs = 500;
    static constexpr int TimeOutMs = 5000;
    // Time between taking a message off the queue and connecting for it.
    static constexpr int ConnectDelayMs = 500;

    // `clock` dates the messages.
    explicit SMTPMailer(const Clock &clock, QObject *parent = nullptr);
    ~SMTPMailer() override;

    // Queues one message; false, with the reason as Feedback, when the call is refused. A message
    // that authenticates needs a user and a password, or an access token source in
    // security.login in place of the password. A message via the local mail system needs no
    // server.
    bool DoSendMessage(const OutgoingMail &mail);

    int queuedCount() const { return int(m_queue.size()); }
    // Where the SMTP dialogue of the message in flight stands ("Init" ... "Finished"); empty when
    // no SMTP session runs.
    QString dialogueState() const;
    bool isBusy() const { return !m_delivery.isNull(); }

    // The mail transfer agent run for UseOutlook messages ("sendmail" on the PATH by default).
    void setLocalMailProgram(const QString &program) { m_localMailProgram = program; }

signals:
    void Feedback(OutgoingMail::Purpose purpose, const QString &message, qint16 errorCode);
    // One message's delivery is over: accepted by the server or the local mail system, or not.
    // worthRetrying is false when the server refused for good (a 5xx reply) or the settings
    // cannot work with it; a 4xx reply, a time-out or a lost connection may pass.
    void messageDone(OutgoingMail::Purpose purpose, bool accepted, bool worthRetrying);

private:
    void onQueueTick();
    void onTimeOut();
    void startNext(const OutgoingMail &mail);
    void deliveryFinished(bool accepted, bool worthRetrying);
    bool refuse(OutgoingMail::Purpose purpose, const QString &message, qint16 code);

    std::deque<OutgoingMail> m_queue;
    const Clock &m_clock;
    QTimer tmrQue;
    QTimer tmrTimeOut;
    QPointer<MailDelivery> m_delivery;
    OutgoingMail::Purpose m_deliveryPurpose = OutgoingMail::Purpose::Message;
    QString m_localMailProgram = QStringLiteral("sendmail");
};
