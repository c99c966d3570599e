#pragma once

#include <QCoreApplication>

// The one application object a fuzz target needs for Qt's events, files and timers; made on the
// first input and kept for the rest of the run.
inline void ensureFuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}
