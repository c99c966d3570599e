/*
 * Starts a launcher program on an existing file without waiting for it and reports failure through
 * the callback from the event loop; success reports nothing.
 */
#include "DesktopOpener.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace DesktopOpener {

void open(const QString &path, std::function<void(const QString &why)> failed, const QString &launcher)
{
    // A directory or a missing path fails here, before any process is started.
    if (!QFileInfo(path).isFile()) {
        failed(QStringLiteral("\"%1\" does not exist yet.").arg(path));
        return;
    }
    // The process is parented to the application so it outlives this call; whichever handler runs
    // last for it deletes it with deleteLater.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(launcher);
    process->setArguments({path});
    // Standard output is discarded, while standard error is kept for the failure message.
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, path, failed](int code, QProcess::ExitStatus) {
        process->deleteLater();
        // Any non-zero exit code is reported with the launcher's file name, the code and its
        // trimmed error output.
        if (code != 0)
            failed(QStringLiteral("No program on this desktop opens \"%1\" (%2 ended with code %3: %4). Open it with "
                                  "a program of your choice.")
                       .arg(path, QFileInfo(process->program()).fileName())
                       .arg(code)
                       .arg(QString::fromLocal8Bit(process->readAllStandardError()).trimmed()));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, path, failed](QProcess::ProcessError error) {
        // Only FailedToStart is handled here; in that case finished is never emitted, so this
        // handler must delete the process itself.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        failed(QStringLiteral("No program on this desktop opens \"%1\": %2 could not be started (%3). Install the "
                              "xdg-utils package, or open the file with a program of your choice.")
                   .arg(path, process->program(), process->errorString()));
    });
    process->start();
}

} // namespace DesktopOpener
