#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line.
//
// The switches are compared with the whole line, blanks around it removed, so "-debug" counts
// only when it stands alone. Our own "--home DIR" (the folder the data, scripts and tools
// folders hang below) is taken out first; anything else leaves the program in its normal mode.
// "--version" and "-h"/"--help" anywhere on the line only print and end the program.
struct CommandLine
{
    enum class Mode { Normal, Debug, Uninstall, Version, Help };

    Mode mode = Mode::Normal;
    // Empty when the line names no home: the folder of the executable is used.
    QString home;
    // Set when the line cannot be used at all ("--home" without a folder).
    QString error;

    // arguments: the command line without the program name.
    static CommandLine parse(const QStringList &arguments);
    static QString usage();
};
