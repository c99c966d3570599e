#pragma once

#include "Clock.h"
#include "Program.h"
#include "ScriptedDialogs.h"

#include <QTemporaryDir>
#include <memory>

// A program home in a temporary folder with its own Program, scripted dialogs and a clock
// set by hand; everything is removed when the fixture goes.
struct TempHome
{
    TempHome();

    QString path() const { return dir.path() + QLatin1Char('/'); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    ManualClock clock;
    std::unique_ptr<Program> program;
};
