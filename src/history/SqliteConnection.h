#pragma once

#include <QString>

class QSqlError;

// Opens a named Qt SQL connection to an SQLite file of the program folder. Several programs
// share the file at once (the desktop program or the monitor writing, korvoctl reading beside
// them), so every connection waits for a lock another one holds instead of failing at once.
namespace SqliteConnection {

enum class Access {
    // Makes the file and its folder when they are not there yet (a first start).
    ReadWrite,
    // Never writes, so it never checkpoints the write-ahead log on closing nor removes the
    // -wal and -shm files another program has mapped; the file must be there.
    ReadOnly,
};

// How long a statement waits for another program's lock while a store opens, and every
// statement of a reader, which has nothing better to do.
constexpr int PatientWaitMs = 10000;

// False, with the driver's error and the connection removed again, when the file cannot be opened.
bool open(const QString &name, const QString &path, Access access, QString &error);

// How long the connection's statements wait for a lock from now on.
bool setBusyTimeout(const QString &name, int ms);

// The statement failed only because another connection held the database: trying again later
// may succeed.
bool isBusy(const QSqlError &error);

} // namespace SqliteConnection
