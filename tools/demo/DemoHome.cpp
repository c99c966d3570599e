// korvo-demo-home: prepares a program home for the demo — a super administrator who is logged
// in at start without asking, and a workspace whose only site connects on COM<port> with the
// unit's access code as soon as the program has loaded it. The site's configuration is the
// unit's own, downloaded from it as the configuration dialog does, so the unit must be there.
//
// Usage: korvo-demo-home --home DIR [--port N] [--code CODE] [--user NAME]
// Prints "user=NAME" and "password=PASSWORD" (a fresh random password) on standard output.

#include "AutoLogin.h"
#include "Clock.h"
#include "ConfigTransfer.h"
#include "Dialogs.h"
#include "Program.h"
#include "Site.h"
#include "SiteExport.h"
#include "SiteFile.h"
#include "UsersFile.h"
#include "WizardSetup.h"
#include "WorkspaceFile.h"
#include "WorkspaceOptions.h"
#include "modWait.h"
#include "vqUserColl.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTextStream>

namespace {

QString randomText(int length)
{
    static const QString letters = QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString text;
    for (int i = 0; i < length; ++i)
        text += letters.at(int(QRandomGenerator::system()->bounded(quint32(letters.size()))));
    return text;
}

int fail(const QString &why)
{
    QTextStream(stderr) << "korvo-demo-home: " << why << '\n';
    return 1;
}

// The unit's whole configuration into site 0's images; false when it did not all arrive.
bool downloadConfiguration(Program &program)
{
    Site unit(program, 0);
    unit.setAccessLevel(AccessLevels::SuperAdministrator);
    if (!unit.Connect())
        return false;
    ConfigTransfer transfer(program, unit);
    std::optional<ConfigTransfer::Outcome> outcome;
    QObject::connect(&transfer, &ConfigTransfer::finished, [&](ConfigTransfer::Outcome o) { outcome = o; });
    if (transfer.ProcessDownload(TransferMode::Everything))
        while (!outcome)
            modWait::Wait(20);
    unit.Disconnect();
    return outcome == ConfigTransfer::Outcome::Completed;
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
    parser.addOption({QStringLiteral("user"), QStringLiteral("Name of the super administrator."), QStringLiteral("NAME"),
                      QStringLiteral("demo")});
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
    WorkspaceOptions options(program);
    options.initialise();
    const QString optionsFile = program.optionsFile();

    const QString user = parser.value(QStringLiteral("user"));
    const QString password = randomText(12);
    vqUserColl users;
    if (!WizardSetup::createSuperAdministrator(users, user, password, randomText(16), clock.now(), dialogs))
        return fail(QStringLiteral("the account could not be made"));
    if (!AutoLogin::remember(users, user, optionsFile))
        return fail(QStringLiteral("the options file could not be written"));
    const QString saved = UsersFile::saveUserData(users, UsersFile::defaultPath(program.dataDirectory()), clock.now());
    if (!saved.isEmpty())
        return fail(saved);

    SiteRecord &site = program.siteData(0).record;
    site.ConnType = 0;
    site.Ser.PortNum = quint8(port);
    site.AutoConnect = true;
    program.siteData(0).eeprom.SERIALPW[3] = QString::fromLatin1(parser.value(QStringLiteral("code")).toLatin1().toBase64());
    // The dials' scales, the alarm limits and the labels come from the unit.
    if (!downloadConfiguration(program))
        return fail(QStringLiteral("the configuration of the unit on COM%1 could not be downloaded").arg(port));
    SiteExport exporter(program);
    SiteFile siteFile(program, exporter);
    const QString sitePath = program.dataDirectory() + QStringLiteral("Demo Site.ste");
    if (!siteFile.SaveSite(0, sitePath, users.securityKey))
        return fail(QStringLiteral("the site file could not be written"));

    const QString workspace = program.dataDirectory() + QStringLiteral("Demo.kws");
    if (!WorkspaceFile::writeSiteList(workspace, {sitePath}) || !options.setKWSOption(WorkspaceOptions::LoadMostRecent)
        || !options.setWSOCurKWSFile(workspace))
        return fail(QStringLiteral("the workspace could not be written"));

    QTextStream out(stdout);
    out << "user=" << user << '\n' << "password=" << password << '\n';
    return 0;
}
