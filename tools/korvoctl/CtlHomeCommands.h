#pragma once

#include "CtlArguments.h"

#include <QTextStream>

class Program;

// korvoctl's preparation of a program folder for korvo-monitor, without the desktop program:
//   home init --user NAME [--site LABEL] [--password-file F] [--workspace FILE]
//             [--credentials FILE] [--replace]
// makes the super administrator NAME, downloads the unit's configuration (over --port or
// --device) into the sealed site file LABEL.ste of the data folder (default: the unit's own site
// label), writes the workspace (default DIR/monitor.kws) as the one to open, and the monitor's
// credentials file (default DIR/data/monitor.credentials, mode 600). The password is the first
// line of F, a file only its owner may read; without it a fresh one is made and printed once.
// A device is entered in the folder's port map as the lowest free COM<N>.
class CtlHomeCommands
{
public:
    CtlHomeCommands(const CtlArguments &arguments, Program &program, QTextStream &out, QTextStream &err);

    static bool handles(const QString &command) { return command == QLatin1String("home"); }
    int run();

private:
    struct Options
    {
        QString user;
        QString site;
        QString passwordFile;
        QString workspace;
        QString credentials;
        bool replace = false;
    };

    int badArguments(const QString &why);
    int refuse(const QString &why);
    // nullopt after saying why the line is wrong.
    std::optional<Options> options();
    // The port number the unit is on in this folder; 0 after saying why there is none.
    int portOfUnit();
    // The first line of the password file; nullopt after saying why it cannot be used.
    std::optional<QString> passwordFrom(const QString &path);

    const CtlArguments &m_args;
    Program &m_program;
    QTextStream &m_out;
    QTextStream &m_err;
};
