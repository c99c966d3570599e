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
    int retrySeconds = DefaultRetrySeconds;
    QString error; // why the line was refused; empty when it was taken

    static MonitorOptions parse(const QStringList &arguments);
    static QString usage();

    // The credentials file: --credentials, else the one the service manager handed over
    // ($CREDENTIALS_DIRECTORY/korvo-monitor), else <home>/data/monitor.credentials.
    QString credentialsPath(const QString &dataDirectory) const;
};
