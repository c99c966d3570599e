#include "SqliteConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

bool SqliteConnection::open(const QString &name, const QString &path, Access access, QString &error)
{
    const bool readOnly = access == Access::ReadOnly;
    if (!readOnly)
        QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(PatientWaitMs);
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        if (db.open())
            return true;
        error = db.lastError().text();
    }
    // The last handle of the connection is gone: it may be removed.
    QSqlDatabase::removeDatabase(name);
    return false;
}

bool SqliteConnection::setBusyTimeout(const QString &name, int ms)
{
    QSqlQuery q(QSqlDatabase::database(name, false));
    return q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
}

bool SqliteConnection::isBusy(const QSqlError &error)
{
    // SQLite's primary result codes SQLITE_BUSY and SQLITE_LOCKED; the driver gives the code as
    // text, an extended code keeps the primary one in its low byte.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    return ok && (code == 5 || code == 6);
}
