#pragma once

#include <QString>

class Program;

// Prepares a program folder from a unit without any window, as the wizard and the sites window
// would: a super administrator (and the users file with a fresh security key), the unit's whole
// configuration downloaded into a sealed site file, and a workspace naming it that the program
// opens at its next start. korvoctl's "home init" prepares the monitor's service folder this way;
// the demo's helper prepares the demo's folder.
//
// Nothing is written unless the unit's configuration arrived whole; a folder that already has
// accounts is refused unless the request says to replace them.
class HomeSetup
{
public:
    struct Request
    {
        QString user;
        QString password;
        int port = 1;               // the unit's serial port number in this folder
        int baudRate = 0;           // the line's speed; 0: a new site's
        QString accessCode;         // the unit's super-administrator computer access code
        QString siteLabel;          // names the site file; empty: the unit's own site label
        QString workspace;          // the workspace file to write
        QString credentialsFile;    // empty: none; else user= and password= lines for the monitor
        bool rememberLogin = false; // the desktop program logs the user in without asking
        bool replace = false;       // start over in a folder that already has accounts
    };

    struct Result
    {
        QString error;    // empty when the folder is ready
        QString siteFile; // the sealed site file written
    };

    explicit HomeSetup(Program &program) : m_program(program) {}

    Result run(const Request &request);

    // Letters and digits that cannot be mistaken for one another.
    static QString randomText(int length);
    // The site file name for a label: what a file name cannot hold (a slash, control characters,
    // leading dots) becomes "_", so a label taken from the unit never leads out of the data folder.
    static QString siteFileName(const QString &label);

private:
    QString writeCredentials(const Request &request) const;

    Program &m_program;
};
