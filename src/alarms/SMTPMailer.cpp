/*
 * Queues messages and runs one MailDelivery at a time. DoSendMessage checks a message, queues it
 * and starts the queue timer. Each tick of that timer takes the front message when nothing is in
 * flight and builds a LocalMailAgent or an SmtpSession for it. A time-out timer watches the
 * delivery, restarted by its activity and paused while a helper runs. deliveryFinished, reached
 * from the delivery's finished signal or from a time-out, drops the delivery and restarts the
 * queue timer, so the queue drains one message per cycle.
 */
#include "SMTPMailer.h"

#include "Clock.h"
#include "LocalMailAgent.h"
#include "MailComposer.h"
#include "SmtpSession.h"

#include <QSysInfo>

SMTPMailer::SMTPMailer(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    tmrQue.setInterval(QueueIntervalMs);
    tmrTimeOut.setInterval(TimeOutMs);
    connect(&tmrQue, &QTimer::timeout, this, &SMTPMailer::onQueueTick);
    connect(&tmrTimeOut, &QTimer::timeout, this, &SMTPMailer::onTimeOut);
}

SMTPMailer::~SMTPMailer()
{
    // The delivery is disconnected before abort, so nothing it emits while stopping reaches a
    // mailer that is being destroyed.
    if (m_delivery) {
        m_delivery->disconnect(this);
        m_delivery->abort();
        delete m_delivery;
    }
}

bool SMTPMailer::refuse(OutgoingMail::Purpose purpose, const QString &message, qint16 code)
{
    emit Feedback(purpose, message, code);
    return false;
}

bool SMTPMailer::DoSendMessage(const OutgoingMail &call)
{
    // The single-lined copy is what gets checked and queued, so a server or sender address made
    // only of blanks counts as empty.
    OutgoingMail mail = call.singleLined();
    const OutgoingMail::Purpose purpose = mail.purpose;
    // A message for the local mail system skips every check, authentication included.
    if (!mail.viaLocalMailSystem) {
        if (mail.server.isEmpty())
            return refuse(purpose, QStringLiteral("SMTP server is blank"), 1);
        if (mail.port == 0)
            return refuse(purpose, QStringLiteral("Invalid port"), 2);
        if (mail.senderEmail.isEmpty())
            return refuse(purpose, QStringLiteral("Sender's email is blank"), 3);
        if (mail.recipients.isEmpty())
            return refuse(purpose, QStringLiteral("Receiver list is empty"), 5);
        // A busy mailer accepts the message all the same: it waits its turn.
        if (isBusy())
            emit Feedback(purpose, QStringLiteral("Email client is busy"), 6);

        if (mail.authenticate) {
            // A site that asks for authentication with a part of it blank cannot log in; saying
            // so now beats a refusal from the server that does not name the cause. An access
            // token stands in for the password.
            using Mechanism = MailLogin::Mechanism;
            const MailLogin &login = mail.security.login;
            // byToken needs a token source and a mechanism that may use it (Best or XOAuth2);
            // byPassword needs a password and any mechanism but XOAuth2. For example, Plain with
            // only a token file and no password fails both and is refused with code 4.
            const bool byToken = login.hasTokenSource() && login.mechanism != Mechanism::Plain
                && login.mechanism != Mechanism::Login;
            const bool byPassword = !mail.password.isEmpty() && login.mechanism != Mechanism::XOAuth2;
            if (mail.user.isEmpty() || !(byToken || byPassword))
                return refuse(purpose, QStringLiteral("Authentication credentials missing"), 4);
        }
    }

    m_queue.push_back(std::move(mail));
    // Each call restarts the queue timer, so a message is taken about QueueIntervalMs after the
    // latest call.
    tmrQue.start();
    return true;
}

QString SMTPMailer::dialogueState() const
{
    const auto *session = qobject_cast<const SmtpSession *>(m_delivery.data());
    return session ? SmtpSession::stateText(session->state()) : QString();
}

void SMTPMailer::onQueueTick()
{
    // The timer runs one tick at a time: it is stopped here and restarted by DoSendMessage or
    // deliveryFinished.
    tmrQue.stop();
    // One message at a time: the next one is taken when the one in flight is over.
    if (isBusy())
        return;
    if (m_queue.empty()) {
        // With the queue empty, the time-out timer is stopped as well.
        tmrTimeOut.stop();
        return;
    }
    const OutgoingMail mail = std::move(m_queue.front());
    m_queue.pop_front();
    startNext(mail);
}

void SMTPMailer::startNext(const OutgoingMail &mail)
{
    MailDelivery *delivery = nullptr;
    if (mail.viaLocalMailSystem) {
        // The local path is taken to carry 8-bit data, so a non-ASCII body goes as UTF-8 unless
        // one of its lines is too long.
        const MailComposer composer(mail, m_clock.now(), QSysInfo::machineHostName(), true);
        delivery = new LocalMailAgent(m_localMailProgram, composer.localMessage(), this);
    } else {
        delivery = new SmtpSession(mail, m_clock.now(), QSysInfo::machineHostName(), this);
    }
    m_delivery = delivery;
    // The purpose is kept because the mail is a local of onQueueTick, gone once this returns,
    // while feedback and messageDone still need to name it.
    m_deliveryPurpose = mail.purpose;

    connect(delivery, &MailDelivery::feedback, this,
            [this](const QString &message, qint16 code) { emit Feedback(m_deliveryPurpose, message, code); });
    // Each sign of life restarts the window at the full TimeOutMs.
    connect(delivery, &MailDelivery::activity, this, [this] { tmrTimeOut.start(TimeOutMs); });
    connect(delivery, &MailDelivery::helperRunning, this, [this](bool running) {
        if (running)
            tmrTimeOut.stop();
        else
            tmrTimeOut.start(TimeOutMs);
    });
    connect(delivery, &MailDelivery::finished, this, &SMTPMailer::deliveryFinished);
    // A server that never answers the connection is as silent as one that stops mid-dialogue.
    tmrTimeOut.start(ConnectDelayMs + TimeOutMs);
    // The delivery starts after ConnectDelayMs. The time-out started just before covers that delay
    // plus TimeOutMs, so a delivery that stays silent from the start times out at 5500 ms.
    QTimer::singleShot(ConnectDelayMs, delivery, &MailDelivery::start);
}

void SMTPMailer::deliveryFinished(bool accepted, bool worthRetrying)
{
    tmrTimeOut.stop();
    if (m_delivery) {
        // The delivery is disconnected first so that a late signal cannot reach the mailer. It is
        // deleted later because this may run inside the delivery's own finished signal.
        m_delivery->disconnect(this);
        m_delivery->deleteLater();
    }
    m_delivery.clear();
    // The next message is taken after another QueueIntervalMs.
    tmrQue.start();
    // m_deliveryPurpose still names the finished message; only the next startNext overwrites it.
    emit messageDone(m_deliveryPurpose, accepted, worthRetrying);
}

void SMTPMailer::onTimeOut()
{
    tmrTimeOut.stop();
    if (!m_delivery)
        return;
    // Disconnecting before abort keeps a finished signal from the aborting delivery from reaching
    // deliveryFinished a second time. The time-out then counts as a failure worth retrying.
    m_delivery->disconnect(this);
    m_delivery->abort();
    emit Feedback(m_deliveryPurpose, QStringLiteral("Timeout"), -1);
    deliveryFinished(false, true);
}
