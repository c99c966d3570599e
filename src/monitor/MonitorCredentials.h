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
    static MonitorCredentials read(const QString &path, const QString &user);
};
