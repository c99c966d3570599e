/*
 * Runs the program named by KORVOCTL with the given arguments and feeds `input` on its standard
 * input. It then waits in a local event loop until the program finishes, fails to start or runs
 * out of time. A run still going at the deadline is killed and reported as status -1 with "timed
 * out" as its error text.
 */
#include "CtlRun.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

CtlRun runKorvoctl(const QStringList &args, const QByteArray &input, int timeoutMs)
{
    QProcess p;
    // The event loop runs meanwhile, so a peer served by the test itself can answer.
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    p.start(qEnvironmentVariable("KORVOCTL"), args);
    p.write(input);
    // Closing standard input lets a program that reads until end of input go on.
    p.closeWriteChannel();
    // A start failure leaves the process NotRunning already, so there is nothing to wait for.
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("timed out")};
    }
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}
