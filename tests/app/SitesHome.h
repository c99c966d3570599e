#pragma once

#include "Program.h"
#include "SimProcess.h"
#include "Site.h"
#include "SitePanel.h"
#include "SitesWorkspace.h"
#include "TempHome.h"
#include "UserSession.h"
#include "frmKorvo.h"
#include "frmMain.h"
#include "vqUserColl.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <memory>

// The sites window inside its main window with its workspace, put together as the program
// does it, over accounts the test makes.
struct SitesHome
{
    SitesHome()
    {
        sites = new frmKorvo(*home.program, session, main);
        main.mdiArea()->addSubWindow(sites, Qt::FramelessWindowHint)->showMaximized();
        workspace = std::make_unique<SitesWorkspace>(*home.program, session, *sites, main);
        sites->setWorkspace(workspace.get());
    }

    ~SitesHome()
    {
        workspace.reset();
    }

    Program &program() const { return *home.program; }

    void logIn(const QString &name, int level)
    {
        UserAccount account;
        account.userName = name;
        account.AccessLevel = qint16(level);
        users.AddUserToCollection(account);
        home.program->currentUser = name;
        sites->UpdateUser();
    }

    // Gives the site a label of its own and shows it on its tab.
    void label(int index, const QString &text)
    {
        home.program->siteData(index).seeprom.SiteLabel = text;
        sites->panel(index).UpdateKorvoGUI(255);
    }

    // A simulated unit on serial port `port` of this home, and a site connected to it with the
    // unit's master code.
    bool startSerialSim(SimProcess &sim, int port, const QStringList &options = {}) const
    {
        return sim.start(QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("--port"), QString::number(port),
                                     QStringLiteral("--tick"), QStringLiteral("0"), QStringLiteral("--quiet")}
                         + options);
    }
    static QString masterCode() { return QString::fromLatin1(QByteArray("40617395").toBase64()); }
    bool connectSerial(int index, int port)
    {
        SiteData &d = program().siteData(index);
        d.eeprom.SERIALPW[3] = masterCode();
        d.record.Ser.PortNum = qint16(port);
        d.record.Ser.UpInt = 200;
        return sites->site(index).Connect();
    }

    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < sites->siteTabs().count(); ++i)
            texts << sites->siteTabs().tabText(i);
        return texts;
    }

    TempHome home;
    vqUserColl users;
    UserSession session{*home.program, users};
    frmMain main{*home.program};
    frmKorvo *sites = nullptr;
    std::unique_ptr<SitesWorkspace> workspace;
};
