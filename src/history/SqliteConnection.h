#pragma once

#include <QString>

// Opens a named Qt SQL connection to an SQLite file for one of the program folder's stores,
// making the file's folder first (on a first start the data folder may not be there yet).
// `busyTimeoutMs` is how long a statement waits for a lock another program holds. False, with
// the driver's error and the connection removed again, when the file cannot be opened.
namespace SqliteConnection {

bool open(const QString &name, const QString &path, int busyTimeoutMs, QString &error);

} // namespace SqliteConnection
