/*
 * Sends alarm e-mails through a shared mailer and follows each one to its outcome. send wraps a
 * mail in an Attempt and hands it over. A handed-over attempt waits in a queue that is matched to
 * the mailer's messageDone signals by order, oldest first, while Feedback signals arriving before
 * that fill its error text. A failed attempt either ends in gaveUp or waits on a single-shot timer
 * in m_retries, whose timeout hands it over again and counts one more try. The record lookup is
 * asked again at each hand-over and each failure, so a site that has gone stops being retried.
 */
#include "AlarmMailTracker.h"

#include "SMTPMailer.h"
#include "SiteMailSettings.h"
#include "SiteRecord.h"

AlarmMailTracker::AlarmMailTracker(SMTPMailer &mailer, AlarmDispatch::RecordLookup record, QObject *parent)
    : QObject(parent), m_mailer(mailer), m_record(std::move(record))
{
    connect(&m_mailer, &SMTPMailer::Feedback, this, &AlarmMailTracker::onFeedback);
    connect(&m_mailer, &SMTPMailer::messageDone, this, &AlarmMailTracker::onMessageDone);
}

AlarmMailTracker::~AlarmMailTracker() = default;

void AlarmMailTracker::siteRemoved(SiteId site)
{
    // Once the Retry is erased, a timeout of this timer that still runs finds no entry and returns
    // without sending.
    for (auto it = m_retries.begin(); it != m_retries.end();) {
        if (it->attempt.mail.key.site == site) {
            it->timer->deleteLater();
            it = m_retries.erase(it);
            continue;
        }
        ++it;
    }
}

int AlarmMailTracker::waitingFor(SiteId site) const
{
    const auto ofSite = [site](const AlarmDispatch::Mail &m) { return m.key.site == site; };
    // Counts every attempt of the site inside the mailer and every one waiting on a timer; each
    // attempt is counted once.
    return int(std::count_if(m_handedOver.begin(), m_handedOver.end(), [&](const Attempt &a) { return ofSite(a.mail); })
               + std::count_if(m_retries.begin(), m_retries.end(), [&](const Retry &r) { return ofSite(r.attempt.mail); }));
}

void AlarmMailTracker::send(const AlarmDispatch::Mail &mail)
{
    handOver(Attempt{mail, 0, QString()});
}

void AlarmMailTracker::handOver(Attempt attempt)
{
    const SiteRecord *record = m_record(attempt.mail.key.site);
    if (!record) {
        // Without a record there are no server settings to build the message from, so the attempt
        // fails with no retry.
        failed(attempt, QStringLiteral("the site is gone"), false);
        return;
    }
    // tries counts hand-overs, 1 on the first; failed uses it to pick the next delay and to stop.
    ++attempt.tries;
    attempt.error.clear();
    // m_refusal holds only complaints made during this DoSendMessage call, so it is cleared first;
    // otherwise an earlier call's text would attach to this attempt.
    m_refusal.clear();
    const AlarmDispatch::Mail &m = attempt.mail;
    OutgoingMail mail = SiteMailSettings(record->SMTPInfo).mail(OutgoingMail::Purpose::Alarm);
    mail.recipients = OutgoingMail::recipientList(m.address);
    mail.subject = m.subject;
    mail.body = m.body;
    // The flag lets onFeedback tell a complaint raised inside this call from one about a message
    // handed over earlier.
    m_handingOver = true;
    const bool queued = m_mailer.DoSendMessage(mail);
    m_handingOver = false;
    if (!queued) {
        // The call itself was refused (no server, no recipient...): trying again changes nothing.
        failed(attempt, m_refusal, false);
        return;
    }
    emit status(m.key, QStringLiteral("Sending email to ") + m.address + m.progress);
    // Queued at the back so that the order matches the mailer's in-order messageDone signals.
    m_handedOver.push_back(std::move(attempt));
}

void AlarmMailTracker::onFeedback(OutgoingMail::Purpose purpose, const QString &message, qint16 code)
{
    // "Busy" only says the message waits its turn.
    if (purpose != OutgoingMail::Purpose::Alarm || code == 0 || code == 6)
        return;
    const QString text = QString(message).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).trimmed();
    // The mailer delivers in order, so a complaint outside a call is about the oldest message
    // handed over; its first complaint (the server's reply) says more than the time-out after it.
    if (m_handingOver)
        m_refusal = text;
    else if (!m_handedOver.empty() && m_handedOver.front().error.isEmpty())
        m_handedOver.front().error = text;
}

void AlarmMailTracker::onMessageDone(OutgoingMail::Purpose purpose, bool accepted, bool worthRetrying)
{
    // Done signals for other purposes, or with nothing handed over, are not this tracker's to
    // handle.
    if (purpose != OutgoingMail::Purpose::Alarm || m_handedOver.empty())
        return;
    // By the mailer's delivery order, the finished message is the oldest attempt handed over.
    Attempt attempt = std::move(m_handedOver.front());
    m_handedOver.pop_front();
    if (accepted) {
        emit status(attempt.mail.key, QStringLiteral("Email sent to ") + attempt.mail.address + attempt.mail.progress);
        emit delivered(attempt.mail);
        return;
    }
    // The reason is copied first because the attempt is moved into failed on the next line.
    const QString reason = attempt.error;
    failed(std::move(attempt), reason, worthRetrying);
}

void AlarmMailTracker::failed(Attempt attempt, const QString &reason, bool mayRetry)
{
    const QString why = reason.isEmpty() ? QStringLiteral("no answer") : reason;
    const AlarmDispatch::Mail &m = attempt.mail;
    // A site that is gone takes its server settings with it: nothing is tried again for it.
    if (!mayRetry || attempt.tries > m_retryDelays.size() || !m_record(m.key.site)) {
        emit status(m.key, QStringLiteral("Email to ") + m.address + QStringLiteral(" failed: ") + why);
        emit gaveUp(m, why);
        return;
    }
    const int delay = m_retryDelays.at(attempt.tries - 1);
    // Dividing by 1000 shows seconds: the first pause of 60000 reads as 60 s.
    emit status(m.key, QStringLiteral("Email to %1 retrying in %2 s: %3").arg(m.address).arg(delay / 1000).arg(why));
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    m_retries << Retry{timer, std::move(attempt)};
    // The lambda looks its Retry up by timer pointer, because siteRemoved may have erased the
    // entry and other erasures move the entries in the list.
    connect(timer, &QTimer::timeout, this, [this, timer] {
        const auto it = std::find_if(m_retries.begin(), m_retries.end(), [timer](const Retry &r) { return r.timer == timer; });
        timer->deleteLater();
        if (it == m_retries.end())
            return;
        Attempt again = std::move(it->attempt);
        m_retries.erase(it);
        // handOver counts one more try and may fail again, which lands back in failed.
        handOver(std::move(again));
    });
    timer->start(delay);
}
