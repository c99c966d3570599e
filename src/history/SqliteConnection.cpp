#include "SqliteConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

bool SqliteConnection::open(const QString &name, const QString &path, int busyTimeoutMs, QString &error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (db.open())
            return true;
        error = db.lastError().text();
    }
    // The last handle of the connection is gone: it may be removed.
    QSqlDatabase::removeDatabase(name);
    return false;
}
