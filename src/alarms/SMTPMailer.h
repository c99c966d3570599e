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

    // Queues one message; false, with the reason as Feedback, when the call is refused.
    // Authentication is empty or user + ":" + password, both Base64 as the site stores them; with
    // an access token source in security.login the password may be blank.
    // UseOutlook hands the message to the local mail system instead of an SMTP server.
    bool DoSendMessage(const QString &ID, const QString &sServer, quint16 iPort, const QString &sSenderName,
                       const QString &sSenderEmail, const QString &sRecipientEmail, const QString &sSubject,
                       const QString &sBody, const QString &Authentication, bool UseOutlook,
                       const QString &sContentType = QStringLiteral("plain"), const MailSecurity &security = {});

    int queuedCount() const { return int(m_queue.size()); }
    // Where the SMTP dialogue of the message in flight stands ("Init" ... "Finished"); empty when
    // no SMTP session runs.
    QString dialogueState() const;
    bool isBusy() const { return !m_delivery.isNull(); }

    // The mail transfer agent run for UseOutlook messages ("sendmail" on the PATH by default).
    void setLocalMailProgram(const QString &program) { m_localMailProgram = program; }

signals:
    void Feedback(const QString &ID, const QString &message, qint16 errorCode);
    // One message's delivery is over: accepted by the server or the local mail system, or not.
    // worthRetrying is false when the server refused for good (a 5xx reply) or the settings
    // cannot work with it; a 4xx reply, a time-out or a lost connection may pass.
    void messageDone(const QString &ID, bool accepted, bool worthRetrying);

private:
    void onQueueTick();
    void onTimeOut();
    void startNext(const OutgoingMail &mail);
    void deliveryFinished(bool accepted, bool worthRetrying);
    bool refuse(const QString &ID, const QString &message, qint16 code);

    std::deque<OutgoingMail> m_queue;
    const Clock &m_clock;
    QTimer tmrQue;
    QTimer tmrTimeOut;
    QPointer<MailDelivery> m_delivery;
    QString m_deliveryId;
    QString m_localMailProgram = QStringLiteral("sendmail");
};
