// korvo-demo-home: prepares a program home for the demo — a super administrator who is logged
// in at start without asking, and a workspace whose only site connects on COM<port> with the
// unit's access code as soon as the program has loaded it. The site's configuration is the
// unit's own, downloaded from it as the configuration dialog does, so the unit must be there.
//
// Usage: korvo-demo-home --home DIR [--port N] [--code CODE] [--user NAME]
// Prints "user=NAME" and "password=PASSWORD" (a fresh random password) on standard output.

#include "Clock.h"
#include "Dialogs.h"
#include "HomeSetup.h"
#include "Program.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

int fail(const QString &why)
{
    QTextStream(stderr) << "korvo-demo-home: " << why << '\n';
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("home"), QStringLiteral("Program folder to prepare."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Serial port number of the unit."), QStringLiteral("N"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("code"), QStringLiteral("The unit's super-administrator access code."),
                      QStringLiteral("CODE"), QStringLiteral("40617395")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Name of the super administrator (5 characters or more)."),
                      QStringLiteral("NAME"), QStringLiteral("operator")});
    parser.process(app);
    const QString home = parser.value(QStringLiteral("home"));
    bool portOk = false;
    const int port = parser.value(QStringLiteral("port")).toInt(&portOk);
    if (home.isEmpty() || !QDir().mkpath(home))
        return fail(QStringLiteral("--home DIR is needed and must be creatable"));
    if (!portOk || port < 1 || port > 255)
        return fail(QStringLiteral("--port must be 1 to 255"));

    SilentDialogs dialogs;
    SystemClock clock;
    Program program(home, dialogs, clock);
    HomeSetup::Request request;
    request.user = parser.value(QStringLiteral("user"));
    request.password = HomeSetup::randomText(12);
    request.port = port;
    request.accessCode = parser.value(QStringLiteral("code"));
    request.siteLabel = QStringLiteral("Demo Site");
    request.workspace = program.dataDirectory() + QStringLiteral("Demo.kws");
    request.rememberLogin = true;
    const HomeSetup::Result result = HomeSetup(program).run(request);
    if (!result.error.isEmpty())
        return fail(result.error);

    QTextStream out(stdout);
    out << "user=" << request.user << '\n' << "password=" << request.password << '\n';
    return 0;
}
