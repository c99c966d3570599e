/*
 * Runs the simulator as a child process; start() waits until its output announces the device line
 * and keeps the text after the marker. All standard output piles up in m_output. exchange() sends
 * a command line, notes where the output stood, and awaitOutput() turns a local event loop until a
 * caller's test accepts what came after that point or time runs out. console, show and dump are
 * commands on top of exchange with different end tests, and stop() terminates and then kills.
 */
#include "SimProcess.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

SimProcess::~SimProcess()
{
    stop();
}

QString SimProcess::program()
{
    // Falls back to the name korvo-sim, looked up on PATH, when the variable is unset.
    return qEnvironmentVariable("KORVO_SIM", QStringLiteral("korvo-sim"));
}

bool SimProcess::start(const QStringList &options, int timeoutMs)
{
    static const QString marker = QStringLiteral("KORVO-SIM DEVICE ");
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setProgram(program());
    m_process.setArguments(options);
    m_process.start();

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
        m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        const int at = m_output.indexOf(marker);
        const int end = at < 0 ? -1 : m_output.indexOf(QLatin1Char('\n'), at);
        // Requires both the marker and a newline after it, so a line still arriving is not taken;
        // the device is the text between marker and newline, trimmed.
        if (end > at) {
            m_device = m_output.mid(at + marker.size(), end - at - marker.size()).trimmed();
            loop.quit();
        }
    });
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    if (m_process.state() != QProcess::NotRunning)
        loop.exec();
    // False when the program exits, fails to start or times out before announcing a device.
    return !m_device.isEmpty();
}

QString SimProcess::exchange(const QString &line, int timeoutMs, const std::function<bool(const QString &)> &complete)
{
    // Drains pending output first so the reply is measured from after anything printed before the
    // command.
    m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
    const qsizetype before = m_output.size();
    m_process.write(line.toLocal8Bit() + '\n');
    return awaitOutput(before, timeoutMs, complete);
}

QString SimProcess::awaitOutput(qsizetype from, int timeoutMs, const std::function<bool(const QString &)> &complete)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
        m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        if (complete(m_output.mid(from)))
            loop.quit();
    });
    deadline.start(timeoutMs);
    // Checks once before waiting because the output may already be complete, and then no further
    // readyRead signal would end the loop.
    m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
    if (!complete(m_output.mid(from)))
        loop.exec();
    // On timeout this is whatever arrived, complete or not.
    return m_output.mid(from);
}

bool SimProcess::waitForOutput(const QString &text, int timeoutMs)
{
    const auto seen = [&text](const QString &output) { return output.contains(text); };
    // Starting from 0 means text printed at any time since start counts, not only after this call.
    return seen(awaitOutput(0, timeoutMs, seen));
}

QString SimProcess::console(const QString &line, int timeoutMs)
{
    const QString answer = exchange(line, timeoutMs, [](const QString &fresh) {
        // The reply is complete on "ok\n" or on anything containing "error".
        return fresh.contains(QLatin1String("ok\n")) || fresh.contains(QLatin1String("error"));
    });
    // The answer is the last line; activity reports of the unit may come before it.
    const QStringList lines = answer.trimmed().split(QLatin1Char('\n'));
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

QString SimProcess::show(int timeoutMs)
{
    // "show" ends without "ok": its last line is the one that begins "alarms:".
    static const QRegularExpression lastLine(QStringLiteral("alarms: [^\n]*\n"));
    return exchange(QStringLiteral("show"), timeoutMs, [](const QString &fresh) { return fresh.contains(lastLine); });
}

namespace {

// The first whole line of the output that is a JSON object; empty while none has arrived.
QJsonObject firstObjectLine(const QString &output)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    // The last piece after splitting may be an unfinished line, so it is never parsed:
    // "{\"a\":1}\n" gives two pieces and the first is read, while "{\"a\":" alone gives none.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1Char('{')))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(lines[i].toUtf8());
        if (document.isObject())
            return document.object();
    }
    return {};
}

} // namespace

QJsonObject SimProcess::dump(int timeoutMs)
{
    // The dump is one line of JSON that may arrive in many pieces, among activity reports.
    return firstObjectLine(exchange(QStringLiteral("dump"), timeoutMs,
                                    [](const QString &fresh) { return !firstObjectLine(fresh).isEmpty(); }));
}

QJsonObject SimProcess::channel(int c)
{
    // Issues a full dump; a channel index past the end gives an empty object.
    return dump().value(QStringLiteral("channels")).toArray().at(c).toObject();
}

void SimProcess::stop()
{
    // Nothing to do if never started or already exited, which also makes the destructor's call
    // harmless.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks politely first and kills only after 3 s, waiting up to 1 s more.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}
