#pragma once

#include <QString>

// The account the monitor logs in as, read from a file that only its owner may read, so that the
// password never appears on a command line, in the process list or in the service's unit file.
struct MonitorCredentials
{
    QString user;
    QString password;
    QString error; // why the file was refused; empty when it was read

    // Lines "user=NAME" and "password=TEXT"; blank lines and lines starting with '#' are skipped.
    // `user` (from the command line) must agree with the file's user where both name one.
    // A file of the service manager's own credentials folder is not judged by its owner and mode
    // bits: the folder keeps it from everyone but the service (the file is root's, with access
    // for the service's user alone).
    enum class Source { OwnFile, ServiceManager };
    static MonitorCredentials read(const QString &path, const QString &user, Source source = Source::OwnFile);
};
