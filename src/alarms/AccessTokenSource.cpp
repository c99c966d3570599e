/*
 * Gets one XOAUTH2 access token, either by reading a file at once or by running a helper command
 * without a shell, and reports it through exactly one of ready() or failed(). m_done is the shared
 * latch: answer() and fail() both set it, and every later signal from the process, the timer or
 * the output watcher returns early once it is set. fetch() is meant to be called once, after the
 * caller has connected both signals, because the file path answers before fetch() returns.
 */
#include "AccessTokenSource.h"

#include <QFile>

namespace {

// The first line, trimmed, when it can be a bearer token: printable ASCII without blanks.
QByteArray tokenOf(const QByteArray &output)
{
    // With no newline, indexOf gives -1 and left(-1) keeps the whole output; for example
    // "abc123\r\nmore" gives "abc123" once trimmed.
    const QByteArray line = output.left(output.indexOf('\n')).trimmed();
    // An empty line passes this test and comes back empty, which answer() treats as no token, just
    // as it does a line such as "Bearer abc" that holds a blank.
    const bool printable = std::all_of(line.begin(), line.end(), [](char c) { return c > ' ' && c < 0x7f; });
    return printable ? line : QByteArray();
}

} // namespace

AccessTokenSource::AccessTokenSource(const MailLogin &login, QObject *parent) : QObject(parent), m_login(login)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(CommandLimitMs);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("Error: the access token command gave no token within %1 s").arg(CommandLimitMs / 1000));
    });
    connect(&m_process, &QProcess::finished, this, &AccessTokenSource::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &AccessTokenSource::onError);
    // This caps the token size while the helper is still running, rather than waiting for it to
    // finish; fail() then kills the helper.
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
        if (m_process.bytesAvailable() > MaxTokenBytes)
            fail(QStringLiteral("Error: the access token command printed more than a token"));
    });
}

AccessTokenSource::~AccessTokenSource()
{
    // The process ends with its object (killed if still running); nothing of it is reported then.
    m_process.disconnect(this);
}

void AccessTokenSource::fetch()
{
    // A configured command takes precedence over the token file.
    if (!m_login.tokenCommand.isEmpty())
        fromCommand();
    else
        fromFile();
}

void AccessTokenSource::fromFile()
{
    QFile file(m_login.tokenFile);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Error: the access token file %1 cannot be read: %2")
                 .arg(m_login.tokenFile, file.errorString()));
        return;
    }
    // At most MaxTokenBytes are read, so a huge file cannot be loaded whole; any bytes past the
    // first line are dropped by tokenOf().
    answer(file.read(MaxTokenBytes), QStringLiteral("the access token file ") + m_login.tokenFile);
}

void AccessTokenSource::fromCommand()
{
    // splitCommand handles quoting, and the first word is run directly as the program, so no shell
    // syntax applies.
    QStringList words = QProcess::splitCommand(m_login.tokenCommand);
    if (words.isEmpty()) {
        fail(QStringLiteral("Error: the access token command is blank"));
        return;
    }
    const QString program = words.takeFirst();
    // Standard input is the null device, so a helper that tries to prompt reads end-of-file
    // instead of waiting for input.
    m_process.setStandardInputFile(QProcess::nullDevice());
    // The timer starts before the process does, so a helper that never finishes still ends in
    // fail() after CommandLimitMs.
    m_limit.start();
    m_process.start(program, words);
}

void AccessTokenSource::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_done)
        return;
    if (status != QProcess::NormalExit || exitCode != 0) {
        const QByteArray error = m_process.readAllStandardError();
        // Only the first line of standard error is kept, capped at 200 characters; a crash is
        // reported as exit -1, and the final trimmed() drops the trailing blank when standard
        // error was empty.
        const QString why = QString::fromLocal8Bit(error.left(error.indexOf('\n')).left(200)).trimmed();
        fail(QStringLiteral("Error: the access token command failed: exit %1 %2")
                 .arg(status == QProcess::NormalExit ? exitCode : -1)
                 .arg(why)
                 .trimmed());
        return;
    }
    answer(m_process.readAllStandardOutput(), QStringLiteral("the access token command"));
}

void AccessTokenSource::onError(QProcess::ProcessError error)
{
    if (m_done || error != QProcess::FailedToStart)
        return; // a crash ends in finished(), reported there
    fail(QStringLiteral("Error: the access token command could not be started: ") + m_process.errorString());
}

void AccessTokenSource::answer(const QByteArray &output, const QString &source)
{
    const QByteArray token = tokenOf(output);
    if (token.isEmpty()) {
        fail(QStringLiteral("Error: %1 gave no usable access token").arg(source));
        return;
    }
    m_done = true;
    m_limit.stop();
    emit ready(token);
}

void AccessTokenSource::fail(const QString &why)
{
    if (m_done)
        return;
    m_done = true;
    m_limit.stop();
    // The process is disconnected before kill(), so the finished() signal that the kill causes
    // cannot reach onFinished() again.
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning)
        m_process.kill();
    emit failed(why);
}
