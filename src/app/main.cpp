// KorvoInterface: the operator's program.
//
// Usage: KorvoInterface [--home DIR] [-debug | -uninstall], or --version, or --help
// DIR is the program folder below which the data, scripts and tools folders hang; without it the
// folder of the executable when it can be written, else the user's data folder.

#include "Clock.h"
#include "CommandLine.h"
#include "InstanceGuard.h"
#include "ImageList.h"
#include "Program.h"
#include "ProgramHome.h"
#include "ProgramShell.h"
#include "QtDialogs.h"
#include "frmUninstallOpt.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <optional>

namespace {

int fail(const QString &text)
{
    QTextStream(stderr) << text << '\n';
    return 2;
}

int runUninstall(QApplication &app, Program &program, Dialogs &dialogs)
{
    frmUninstallOpt window(program.dataDirectory(), dialogs);
    window.show();
    return app.exec();
}

int runProgram(QApplication &app, Program &program, Dialogs &dialogs)
{
    ProgramShell shell(program, dialogs);
    QObject::connect(&shell, &ProgramShell::finished, &app, &ProgramShell::endApplication);
    if (!shell.start())
        return 0;
    return app.exec();
}

// --version and --help answer before the application is made, so that they work without a display.
std::optional<int> printOnly(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(arguments);
    if (line.mode == CommandLine::Mode::Version)
        QTextStream(stdout) << "KorvoInterface " << Program::versionNumber() << '\n';
    else if (line.mode == CommandLine::Mode::Help)
        QTextStream(stdout) << CommandLine::usage();
    else
        return std::nullopt;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> status = printOnly(argc, argv))
        return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Program::Title));
    // The installed desktop entry, so that a desktop shows the program with its name and icon.
    QApplication::setDesktopFileName(QStringLiteral("korvo-controller"));
    QApplication::setApplicationVersion(Program::versionText());
    QApplication::setWindowIcon(QIcon(ImageList::programIcon(32)));

    const CommandLine line = CommandLine::parse(app.arguments().mid(1));
    if (!line.error.isEmpty())
        return fail(line.error);
    const QString home = line.home.isEmpty() ? ProgramHome::chosen(QCoreApplication::applicationDirPath()) : line.home;
    if (line.home.isEmpty() && !QDir().mkpath(home))
        return fail(QStringLiteral("The program folder %1 cannot be made").arg(home));
    if (!QDir(home).exists())
        return fail(QStringLiteral("The program folder %1 does not exist").arg(home));

    QtDialogs dialogs;
    SystemClock clock;
    Program program(home, dialogs, clock);

    if (line.mode == CommandLine::Mode::Uninstall)
        return runUninstall(app, program, dialogs);

    InstanceGuard guard(program.programDirectory());
    if (!guard.tryAcquire()) {
        dialogs.message(QStringLiteral("Another instance of ") + QString::fromLatin1(Program::Title)
                            + QStringLiteral(" is already running."),
                        QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        return 1;
    }

    program.debugMode = line.mode == CommandLine::Mode::Debug;
    return runProgram(app, program, dialogs);
}
