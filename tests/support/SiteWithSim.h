#pragma once

#include "Program.h"
#include "SimProcess.h"
#include "Site.h"
#include "TempHome.h"

#include <QSignalSpy>
#include <QTest>

// A site of a temporary home set up to reach a korvo-sim unit on COM1 with the Master code.
struct SiteWithSim
{
    explicit SiteWithSim(const QStringList &simOptions = {})
    {
        started = sim.start(QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("--port"),
                                        QStringLiteral("1"), QStringLiteral("--tick"), QStringLiteral("0"),
                                        QStringLiteral("--quiet")}
                            + simOptions);
        Program &p = program();
        p.siteData(0).eeprom.SERIALPW[3] = QString::fromLatin1(QByteArray("40617395").toBase64());
        p.siteData(0).record.Ser.PortNum = 1;
        site = std::make_unique<Site>(p, 0);
        site->setAccessLevel(3);
    }

    Program &program() { return *home.program; }
    SiteRecord &record() { return home.program->siteData(0).record; }

    // Runs the event loop until `done` holds or the time is up.
    template<typename Pred>
    bool waitFor(Pred done, int timeoutMs = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < timeoutMs)
            QTest::qWait(20);
        return done();
    }

    TempHome home;
    SimProcess sim;
    bool started = false;
    std::unique_ptr<Site> site;
};
