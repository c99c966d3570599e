#pragma once

#include "SiteExport.h"
#include "SiteFile.h"
#include "SiteSMTPInfo.h"
#include "TempHome.h"
#include "UsersFile.h"
#include "WorkspaceFile.h"
#include "vqUserColl.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>

// A program home prepared for korvo-monitor as an operator would prepare it with the desktop
// program: a Master account, its password in an owner-only credentials file, site files sealed
// with the accounts' security key and a workspace naming them. Sites are set up in the fixture's
// own Program and written out with saveSites(). Header-only: only executables that link the
// files and users layers include it.
struct MonitorHome
{
    static inline const QString User = QStringLiteral("night shift");
    static inline const QString Password = QStringLiteral("pump house 7 ");
    static inline const QString SecurityKey = QStringLiteral("monitor-key-1");

    MonitorHome()
    {
        UserAccount account;
        account.userName = User;
        account.AccessLevel = AccessLevels::SuperAdministrator;
        account.Password = StoredPassword::fromClear(Password);
        users.AddUserToCollection(account);
        users.securityKey = SecurityKey;
        usersWritten = UsersFile::saveUserData(users, UsersFile::defaultPath(program().dataDirectory()),
                                               home.clock.now()).isEmpty();
        writeCredentials(QStringLiteral("user=") + User + QStringLiteral("\npassword=") + Password + QLatin1Char('\n'));
    }

    Program &program() const { return *home.program; }
    QString path() const { return home.path(); }
    QString workspace() const { return home.path() + QStringLiteral("monitor.kws"); }
    QString credentials() const { return home.path() + QStringLiteral("data/monitor.credentials"); }

    void writeCredentials(const QString &text, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        QFile f(credentials());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        f.close();
        f.setPermissions(permissions);
    }

    // A new site with the unit's master code, polled every `pollMs`.
    SiteData &addSite(const QString &label, int pollMs = 300)
    {
        const int index = program().siteCount() == 1 && !firstUsed ? 0 : program().siteCount();
        firstUsed = true;
        program().resizeSiteTables(index + 1);
        SiteData &d = program().siteData(index);
        d.seeprom.SiteLabel = label;
        d.eeprom.SERIALPW[3] = QString::fromLatin1(QByteArray("40617395").toBase64());
        d.record.Ser.UpInt = qint16(pollMs);
        d.record.Mdm.UpInt = qint16(pollMs);
        d.record.INET.UpInt = qint16(pollMs);
        return d;
    }

    // Alarm e-mails of channel `channel` (0-based) and disconnect e-mails through a server on loopback.
    static void mailTo(SiteData &d, quint16 port, int channel, const QString &address, const QString &disconnectAddress)
    {
        SiteSMTPInfo &smtp = d.record.SMTPInfo;
        smtp.SMTPServer = QStringLiteral("127.0.0.1");
        smtp.SMTPPort = port;
        smtp.SendersEmail = QStringLiteral("monitor@example.com");
        smtp.SendersName = QStringLiteral("Korvo Monitor");
        smtp.CombinedInfo[0] = SiteSMTPInfo::combine({address, QStringLiteral("Ops"), QStringLiteral("Always")});
        smtp.ChanCombinedInfo[size_t(channel)][0] = QStringLiteral("0%1%2%1%3").arg(SiteSMTPInfo::Separator).arg(0).arg(0);
        d.record.DisconEnab = true;
        d.record.DisconEmail = disconnectAddress;
    }

    // Seals every site into sites/<n>.ksf and writes the workspace naming them.
    bool saveSites()
    {
        QDir().mkpath(path() + QStringLiteral("sites"));
        SiteExport exporter(program());
        SiteFile files(program(), exporter);
        QStringList paths;
        for (int i = 0; i < program().siteCount(); ++i) {
            paths << path() + QStringLiteral("sites/%1.ksf").arg(i + 1);
            if (!files.SaveSite(i, paths.last(), SecurityKey))
                return false;
        }
        return WorkspaceFile::writeSiteList(workspace(), paths);
    }

    // Every file of the home with a digest of its contents, to show that nothing changed.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> all;
        // The port entries are links to the units' lines, not files of the home.
        QDirIterator it(path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            all.insert(file, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
        }
        return all;
    }

    QStringList arguments(const QStringList &more = {}) const
    {
        return QStringList{QStringLiteral("--home"), path(), QStringLiteral("--workspace"), workspace()} + more;
    }

    static QString monitorProgram() { return qEnvironmentVariable("KORVO_MONITOR"); }

    TempHome home;
    vqUserColl users;
    bool usersWritten = false;
    bool firstUsed = false;
};
