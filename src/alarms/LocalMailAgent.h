#pragma once

#include "MailDelivery.h"

#include <QProcess>

// Hands one message to the machine's mail transfer agent: "sendmail -t -i" reads the whole
// message on standard input and takes the recipients from its To: lines.
class LocalMailAgent : public MailDelivery
{
    Q_OBJECT
public:
    LocalMailAgent(const QString &program, const QByteArray &message, QObject *parent = nullptr);

    void start() override;
    void abort() override;

private:
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);

    QString m_program;
    QByteArray m_message;
    QProcess m_process;
    bool m_done = false;
};
