#pragma once

#include "Program.h"
#include "SimProcess.h"
#include "Site.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>

// Starts the simulator (from $KORVO_SIM, else the one this build made) with these options;
// says on standard error why it did not start.
inline bool startBenchSim(SimProcess &sim, const QStringList &options)
{
    if (qEnvironmentVariableIsEmpty("KORVO_SIM"))
        qputenv("KORVO_SIM", QByteArray(KORVO_SIM_PATH));
    if (sim.start(options))
        return true;
    std::fprintf(stderr, "korvo-sim did not start: %s\n", qPrintable(sim.output()));
    return false;
}

// Puts the simulator's device at COM1 of the program's port map.
inline void mapSimToCom1(Program &program, const SimProcess &sim)
{
    QDir().mkpath(program.portMapDirectory());
    QFile::link(sim.devicePath(), program.portMapDirectory() + QStringLiteral("COM1"));
}

// Sets site 0 up to reach the simulator on COM1 with the unit's factory Master code, at `baud`
// when one is given.
inline void aimSiteAtSim(Program &program, const SimProcess &sim, int baud = 0)
{
    SiteData &site = program.siteData(0);
    site.eeprom.SERIALPW[3] = QString::fromLatin1(QByteArray("40617395").toBase64());
    site.record.Ser.PortNum = 1;
    if (baud > 0)
        site.record.Ser.BaudRate = QString::number(baud);
    mapSimToCom1(program, sim);
}

// Connects the site as the Master level; says on standard error when it did not connect.
inline bool connectAsMaster(Site &site)
{
    site.setAccessLevel(3);
    if (site.Connect())
        return true;
    std::fprintf(stderr, "the site did not connect\n");
    return false;
}
