/*
 * Sets up a first installation in one run. It checks the request against the existing users file
 * and the account rules, points site 0 at a serial unit and downloads its configuration. It then
 * writes the account, the site file and the workspace, and, when asked, a credentials file. The
 * first failing step returns through refuse with a message; files written by earlier steps stay.
 * The download must come first: the site label can come from the unit, and the site file is saved
 * with the new users' security key.
 */
#include "HomeSetup.h"

#include "AccessLevels.h"
#include "AutoLogin.h"
#include "Clock.h"
#include "OwnerOnlyFile.h"
#include "Program.h"
#include "Site.h"
#include "SiteExport.h"
#include "SiteFile.h"
#include "UsersFile.h"
#include "WaitedConfigTransfer.h"
#include "WizardSetup.h"
#include "WorkspaceFile.h"
#include "WorkspaceOptions.h"
#include "vqUserColl.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

constexpr int SecurityKeyLength = 16;

// The unit's whole configuration into site 0's images; false when it did not all arrive.
bool downloadConfiguration(Program &program)
{
    // Site 0 at super-administrator level, the level whose access code run stores before calling
    // this.
    Site unit(program, 0);
    unit.setAccessLevel(AccessLevels::SuperAdministrator);
    if (!unit.Connect())
        return false;
    // Disconnect runs whether or not the transfer was whole; a failed Connect returns without it.
    const bool whole = WaitedConfigTransfer(program, unit).download().whole();
    unit.Disconnect();
    return whole;
}

bool hasLineBreak(const QString &text)
{
    // Either character would split the "password=" line of the credentials file.
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

QString HomeSetup::randomText(int length)
{
    // There are 56 characters, without l, o, I, O, 0 and 1. bounded gives each the same chance.
    static const QString letters = QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString text;
    for (int i = 0; i < length; ++i)
        text += letters.at(int(QRandomGenerator::system()->bounded(quint32(letters.size()))));
    return text;
}

// Example: "  ../Plant A " trims to "../Plant A", the slash becomes "_", and only the first dot is
// replaced, giving "_._Plant A.ste". An empty label gives "Site.ste".
QString HomeSetup::siteFileName(const QString &label)
{
    QString name = label.trimmed();
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    while (name.startsWith(QLatin1Char('.')))
        name.replace(0, 1, QLatin1Char('_'));
    if (name.isEmpty())
        name = QStringLiteral("Site");
    return name + QStringLiteral(".ste");
}

HomeSetup::Result HomeSetup::run(const Request &request)
{
    Result result;
    // Sets the message on the shared result and returns it; siteFile may already be filled in.
    auto refuse = [&result](const QString &why) {
        result.error = why;
        return result;
    };
    const QString usersPath = UsersFile::defaultPath(m_program.dataDirectory());
    const UsersFile::Contents existing = UsersFile::loadUserData(usersPath);
    // With replace, a missing or unreadable users file does not stop the run.
    if (!request.replace && existing.status != UsersFile::Status::Ok)
        return refuse(existing.problem);
    if (!request.replace && existing.users.CountUsers() > 0)
        return refuse(QStringLiteral("%1 already has accounts; starting over would make its site files unreadable")
                          .arg(m_program.programDirectory()));
    // This random key only serves validation; the account later gets a key of its own.
    const QString problem = WizardSetup::validate(request.user, request.password, randomText(SecurityKeyLength));
    if (!problem.isEmpty())
        return refuse(problem);
    const QString badCharacter = vqUserColl::ValidUserName(request.user);
    if (!badCharacter.isEmpty())
        return refuse(QStringLiteral("a user name cannot hold \"%1\"").arg(badCharacter));
    // The credentials file keeps the password on a line of its own.
    if (hasLineBreak(request.password))
        return refuse(QStringLiteral("the password is one line"));

    SiteData &site = m_program.siteData(0);
    site.record.ConnType = Site::ConnSerial;
    site.record.Ser.PortNum = quint8(request.port);
    if (request.baudRate > 0)
        site.record.Ser.BaudRate = QString::number(request.baudRate);
    site.record.AutoConnect = true;
    // The access code is stored as Base64 of its Latin-1 bytes, in the super-administrator slot.
    site.eeprom.SERIALPW[size_t(AccessLevels::SuperAdministrator)] = QString::fromLatin1(
        request.accessCode.toLatin1().toBase64());
    // The dials' scales, the alarm limits and the labels come from the unit.
    if (!downloadConfiguration(m_program))
        return refuse(
            QStringLiteral("the configuration of the unit on COM%1 could not be downloaded").arg(request.port));

    // A label from the request wins over the one just downloaded from the unit.
    const QString label = request.siteLabel.isEmpty() ? site.seeprom.SiteLabel : request.siteLabel;
    result.siteFile = m_program.dataDirectory() + siteFileName(label);
    // An existing site file is overwritten only with replace.
    if (!request.replace && QFileInfo::exists(result.siteFile))
        return refuse(result.siteFile + QStringLiteral(" already exists"));

    WorkspaceOptions options(m_program);
    options.initialise();
    const QDateTime now = m_program.clock().now();
    vqUserColl users;
    if (!WizardSetup::createSuperAdministrator(users, request.user, request.password, randomText(SecurityKeyLength),
                                               now, m_program.dialogs()))
        return refuse(QStringLiteral("the account could not be made"));
    // The login is remembered in the options file only when the request asks for it.
    if (request.rememberLogin && !AutoLogin::remember(users, request.user, m_program.optionsFile()))
        return refuse(QStringLiteral("the options file could not be written"));
    const QString saved = UsersFile::saveUserData(users, usersPath, now);
    if (!saved.isEmpty())
        return refuse(saved);

    SiteExport exporter(m_program);
    SiteFile siteFile(m_program, exporter);
    if (!siteFile.SaveSite(0, result.siteFile, users.securityKey))
        return refuse(QStringLiteral("the site file %1 could not be written").arg(result.siteFile));
    // The evaluation stops at the first failure, so the options are not changed if the site list
    // could not be written.
    if (!WorkspaceFile::writeSiteList(request.workspace, {result.siteFile})
        || !options.setKWSOption(WorkspaceOptions::LoadMostRecent) || !options.setWSOCurKWSFile(request.workspace))
        return refuse(QStringLiteral("the workspace %1 could not be written").arg(request.workspace));
    // A failure here comes back as the error even though every other file has been written.
    result.error = writeCredentials(request);
    return result;
}

QString HomeSetup::writeCredentials(const Request &request) const
{
    // With no path, no file is written and no error is returned.
    if (request.credentialsFile.isEmpty())
        return QString();
    QSaveFile file(request.credentialsFile);
    if (!OwnerOnlyFile::open(file))
        return QStringLiteral("cannot write %1: %2").arg(request.credentialsFile, file.errorString());
    // Example content: "user=admin", then "password=" and the password, each on its own line, in
    // UTF-8.
    file.write(
        (QStringLiteral("user=") + request.user + QStringLiteral("\npassword=") + request.password + QLatin1Char('\n'))
            .toUtf8());
    if (!OwnerOnlyFile::commit(file))
        return QStringLiteral("cannot write %1: %2").arg(request.credentialsFile, file.errorString());
    return QString();
}
