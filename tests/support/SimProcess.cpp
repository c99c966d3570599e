#include "SimProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

SimProcess::~SimProcess()
{
    stop();
}

QString SimProcess::program()
{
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
    return !m_device.isEmpty();
}

QString SimProcess::console(const QString &line, int timeoutMs)
{
    m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
    const qsizetype before = m_output.size();
    m_process.write(line.toLocal8Bit() + '\n');
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto answered = [&] {
        const QString fresh = m_output.mid(before);
        return fresh.contains(QLatin1String("ok\n")) || fresh.contains(QLatin1String("error"));
    };
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
        m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        if (answered())
            loop.quit();
    });
    deadline.start(timeoutMs);
    if (!answered())
        loop.exec();
    // The answer is the last line; activity reports of the unit may come before it.
    const QStringList lines = m_output.mid(before).trimmed().split(QLatin1Char('\n'));
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

void SimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}
