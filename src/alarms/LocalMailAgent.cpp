/*
 * Delivers one prepared message by running a local mail program, writing the message to its
 * standard input and turning the process's outcome into the feedback and finished signals. m_done
 * makes sure finished is emitted at most once, whether the end is reached through onFinished,
 * onError or abort.
 */
#include "LocalMailAgent.h"

LocalMailAgent::LocalMailAgent(const QString &program, const QByteArray &message, QObject *parent)
    : MailDelivery(parent), m_program(program), m_message(message)
{
    connect(&m_process, &QProcess::finished, this, &LocalMailAgent::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &LocalMailAgent::onError);
    connect(&m_process, &QProcess::bytesWritten, this, &MailDelivery::activity);
}

void LocalMailAgent::start()
{
    // -t: recipients from the headers; -i: a line holding a single "." is text, not the end.
    m_process.start(m_program, {QStringLiteral("-t"), QStringLiteral("-i")});
    // Written straight after start; QProcess keeps the data until the program is running.
    m_process.write(m_message);
    // Closing standard input tells the program that the message has ended.
    m_process.closeWriteChannel();
}

void LocalMailAgent::abort()
{
    m_done = true;
    // Disconnected before the kill so that the signals the kill causes reach no handler here.
    m_process.disconnect(this);
    m_process.kill();
}

void LocalMailAgent::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_done)
        return;
    m_done = true;
    if (status == QProcess::NormalExit && exitCode == 0) {
        emit feedback(QStringLiteral("Email(s) sent"), 0);
        emit finished(true, false);
        return;
    }
    // The program's error output is added to the message so the complaint says why.
    const QString why = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
    emit feedback(QStringLiteral("Error: the local mail system (%1) refused the message: exit %2 %3")
                      .arg(m_program)
                      .arg(status == QProcess::NormalExit ? exitCode : -1)
                      .arg(why)
                      .trimmed(),
                  -1);
    emit finished(false, true);
}

void LocalMailAgent::onError(QProcess::ProcessError error)
{
    // Only a failure to start is reported here, with the same failed outcome as a refused message.
    if (m_done || error != QProcess::FailedToStart)
        return; // a crash or a closed pipe ends in finished(), reported there
    m_done = true;
    emit feedback(QStringLiteral("Error: the local mail system (%1) could not be started: %2")
                      .arg(m_program, m_process.errorString()),
                  -1);
    emit finished(false, true);
}
