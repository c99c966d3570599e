/*
 * Reads the monitor's account from a credentials file, refusing it at the first problem found and
 * recording the reason in error. The file must exist and open. An own file must also belong to the
 * effective user and grant no group or other permission bits. Its lines are then parsed as user=
 * and password=, and the file's user is reconciled with the one from the command line.
 */
#include "MonitorCredentials.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

MonitorCredentials MonitorCredentials::read(const QString &path, const QString &user, Source source)
{
    MonitorCredentials c;
    const QFileInfo info(path);
    QFile file(path);
    // isFile() refuses directories; exists() separates a missing path from one that could not be
    // opened.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        c.error = QStringLiteral("cannot read the credentials file ") + path
                  + (info.exists() ? QStringLiteral(": ") + file.errorString() : QStringLiteral(": no such file"));
        return c;
    }
    // A password others can read is a password others know.
    const bool judged = source == Source::OwnFile;
    if (judged && info.ownerId() != ::geteuid()) {
        c.error = QStringLiteral("the credentials file ") + path + QStringLiteral(" belongs to another user");
        return c;
    }
    // Any single group or other bit refuses the file, execute alone included.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    if (judged && (info.permissions() & others)) {
        c.error = QStringLiteral("the credentials file ") + path
                  + QStringLiteral(" may be read by others than its owner (chmod 600 it)");
        return c;
    }
    // A credentials file is a few lines; anything larger is not one.
    const QByteArray bytes = file.read(64 * 1024);
    QString fileUser;
    bool hasPassword = false;
    for (const QByteArray &raw : bytes.split('\n')) {
        // Removes every carriage return, so CRLF files parse like LF files.
        const QString line = QString::fromUtf8(raw).remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Without '=', equals is -1 and left() returns the whole line: a bare "user" line gives
        // the key "user" with an empty value.
        const QString key = line.left(equals).trimmed().toLower();
        // The password is taken as it stands: spaces may be part of it.
        const QString value = equals < 0 ? QString() : line.mid(equals + 1);
        if (key == QLatin1String("user")) {
            // A later user= or password= line overrides an earlier one.
            fileUser = value.trimmed();
        } else if (key == QLatin1String("password")) {
            c.password = value;
            // A "password=" line with nothing after it still counts, giving an empty password;
            // only a missing line is refused.
            hasPassword = true;
        } else {
            c.error = QStringLiteral("the credentials file ") + path
                      + QStringLiteral(" holds a line that is neither user= nor password=");
            return c;
        }
    }
    // The check is case-insensitive and applies only when both names are given; "Admin" on the
    // command line matches "admin" in the file.
    if (!user.isEmpty() && !fileUser.isEmpty() && user.compare(fileUser, Qt::CaseInsensitive) != 0) {
        c.error = QStringLiteral("the credentials file ") + path + QStringLiteral(" is for ") + fileUser
                  + QStringLiteral(", not ") + user;
        return c;
    }
    // The command-line name wins when given.
    c.user = user.isEmpty() ? fileUser : user;
    if (c.user.isEmpty())
        c.error = QStringLiteral("no user: name one with --user or a user= line in ") + path;
    else if (!hasPassword)
        c.error = QStringLiteral("the credentials file ") + path + QStringLiteral(" holds no password= line");
    return c;
}
