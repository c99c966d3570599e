// korvo-demo-home: prepares a program home for the demo — a super administrator who is logged
// in at start without asking, and a workspace whose only site connects on COM<port> with the
// unit's access code as soon as the program has loaded it.
//
// Usage: korvo-demo-home --home DIR [--port N] [--code CODE] [--user NAME]
// Prints "user=NAME" and "password=PASSWORD" (a fresh random password) on standard output.

#include "AutoLogin.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Program.h"
#include "SiteExport.h"
#include "SiteFile.h"
#include "UsersFile.h"
#include "WizardSetup.h"
#include "WorkspaceFile.h"
#include "WorkspaceOptions.h"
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
    program.siteData(0).seeprom.SiteLabel = QStringLiteral("Demo Site");
    site.ConnType = 0;
    site.Ser.PortNum = quint8(port);
    site.AutoConnect = true;
    // The simulator's meters run from 0 to 100 with warnings at 20 and 80 and critical limits at
    // 10 and 90; the dials are scaled to match, as the configuration download would do.
    for (size_t c = 0; c < program.siteData(0).seeprom.MeterMaxScale.size(); ++c) {
        program.siteData(0).seeprom.MeterMaxScale[c] = 100;
        program.siteData(0).eeprom.LowAlarmNC[c] = 20;
        program.siteData(0).eeprom.HighAlarmNC[c] = 80;
        program.siteData(0).eeprom.LowAlarmC[c] = 10;
        program.siteData(0).eeprom.HighAlarmC[c] = 90;
    }
    program.siteData(0).eeprom.SERIALPW[3] = QString::fromLatin1(parser.value(QStringLiteral("code")).toLatin1().toBase64());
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
