#pragma once

#include "AlarmDispatch.h"
#include "OutgoingMail.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

class SMTPMailer;
struct SiteRecord;

// The alarm e-mails handed to the mailer, followed until the server took them: a message that
// failed for now (a 4xx reply, a time-out, a lost connection) is handed over again after a
// growing pause, a bounded number of times; one the server refused for good (a 5xx reply) is
// not. Only a message the server accepted counts as sent.
class AlarmMailTracker : public QObject
{
    Q_OBJECT
public:
    AlarmMailTracker(SMTPMailer &mailer, AlarmDispatch::RecordLookup record, QObject *parent = nullptr);

    // The pauses before each new try; their count bounds the tries (1, 2 and 4 minutes unless set).
    void setRetryDelays(QList<int> milliseconds) { m_retryDelays = std::move(milliseconds); }

    void send(const AlarmDispatch::Mail &mail);
    // A site left the program: its e-mails waiting for a new try are dropped (and one that fails
    // later is not tried again).
    void siteRemoved(SiteId site);
    int inFlight() const { return int(m_handedOver.size()); }
    int waitingToRetry() const { return int(m_retries.size()); }
    // The site's e-mails handed to the mailer or waiting for their next try.
    int waitingFor(SiteId site) const;
    ~AlarmMailTracker() override;

signals:
    // Where one e-mail of an alarm list entry stands, as the alarm window's status column says it.
    void status(const AlarmKey &key, const QString &text);
    void delivered(const AlarmDispatch::Mail &mail);
    // No more tries: the e-mail did not go out.
    void gaveUp(const AlarmDispatch::Mail &mail, const QString &reason);

private:
    struct Attempt
    {
        AlarmDispatch::Mail mail;
        int tries = 0;
        QString error; // the first complaint of the try under way
    };
    void handOver(Attempt attempt);
    void onFeedback(OutgoingMail::Purpose purpose, const QString &message, qint16 code);
    void onMessageDone(OutgoingMail::Purpose purpose, bool accepted, bool worthRetrying);
    void failed(Attempt attempt, const QString &reason, bool mayRetry);

    SMTPMailer &m_mailer;
    AlarmDispatch::RecordLookup m_record;
    QList<int> m_retryDelays{60000, 120000, 240000};
    std::deque<Attempt> m_handedOver; // the mailer delivers in the order it was given
    struct Retry
    {
        QTimer *timer;
        Attempt attempt;
    };
    QList<Retry> m_retries;
    bool m_handingOver = false;
    QString m_refusal; // why the mailer refused the call being made
};
