#pragma once

#include <QObject>
#include <QString>

// Delivers one message, over SMTP or through the local mail system. The mailer owns the one
// delivery in progress and watches it with its time-out: every sign of life restarts that.
class MailDelivery : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    // Stops at once, quietly: the mailer reports why.
    virtual void abort() = 0;

signals:
    void feedback(const QString &message, qint16 errorCode);
    // Something arrived or went out: the peer is alive.
    void activity();
    // A local helper runs (a token command with its own time limit): the peer's silence
    // meanwhile is no sign of a dead server.
    void helperRunning(bool running);
    // The delivery is over; accepted when the message was taken for delivery. A failure is
    // worth another try unless the server refused for good (a 5xx reply) or the settings
    // cannot work with this server.
    void finished(bool accepted, bool worthRetrying);
};
