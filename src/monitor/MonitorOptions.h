#pragma once

#include <QString>
#include <QStringList>

// The monitor's command line. Passwords never come this way: the credentials file holds them.
struct MonitorOptions
{
    static constexpr int DefaultRetrySeconds = 30;

    QString home;
    QString workspace;   // empty: the one the program's options would open
    QString user;        // empty: the one the credentials file names
    QString credentials; // empty: see credentialsPath()
    bool status = false;
    bool help = false;
    bool version = false;
    int retrySeconds = DefaultRetrySeconds;
    QString error; // why the line was refused; empty when it was taken

    static MonitorOptions parse(const QStringList &arguments);
    static QString usage();

    // The credentials file: --credentials, else the one the service manager handed over
    // ($CREDENTIALS_DIRECTORY/korvo-monitor), else <home>/data/monitor.credentials.
    QString credentialsPath(const QString &dataDirectory) const;
    // Whether that file is the service manager's copy: a private, read-only folder that only the
    // service's user (and root) can read, whatever the file's own owner and mode bits say.
    bool credentialsHandedOver() const;
};
