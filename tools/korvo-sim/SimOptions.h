#pragma once

#include "FactoryImage.h"
#include "UnitLine.h"

#include <QStringList>

struct UnitVariant;

// The command line of korvo-sim.
struct SimOptions
{
    const UnitVariant *variant = nullptr;
    FactorySettings factory;
    UnitLine::Settings line;
    QString stateFile;
    QString linkPath;
    QString controlPath;
    int tcpPort = -1;          // -1: no TCP listener
    int httpPort = -1;         // -1: no web server
    int webPrepareMs = 200;    // how long the web module takes to gather a group
    int pacingBaud = 0;
    quint32 seed = 1;
    int tickMs = 1000;
    double fast = 1;           // unit time runs this many times faster than the host's
    bool deterministic = false;
    int boardRevision = 1;
    bool quiet = false;
    // Console commands that set the unit up before it starts (waveforms, schedules, faults,
    // the scenario), in the order given.
    QStringList setupCommands;

    // False with a message (or the help or version text, with `helpOnly` set) when the program
    // should stop.
    bool parse(const QStringList &arguments, QString *message, bool *helpOnly);

    // The factory Master code unless one is given: the code units leave the factory with.
    static QString defaultMasterCode() { return QStringLiteral("40617395"); }

    // The console commands of a named scenario; empty for an unknown name.
    static QStringList scenario(const QString &name);
};
