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
    QString memoryFolder;
    QString linkPath;
    int pacingBaud = 0;
    quint32 seed = 1;
    int tickMs = 1000;
    int boardRevision = 1;
    bool quiet = false;

    // False with a message (or the help text, with `helpOnly` set) when the program should stop.
    bool parse(const QStringList &arguments, QString *message, bool *helpOnly);

    // The factory Master code unless one is given: the code units leave the factory with.
    static QString defaultMasterCode() { return QStringLiteral("40617395"); }
};
