/*
 * Builds archive names beside the log, finds a free name by numbering, renames the log onto it and
 * removes old archives by a shared name prefix. archive calls archiveName and then
 * GetNextAvailFile, and deleteOldArchives matches the same base name and infix that archiveName
 * writes.
 */
#include "LogArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace LogArchive {
namespace {

const QString ArchiveInfix = QStringLiteral(" Archived Software Log");

} // namespace

QString safeFileNamePart(const QString &label)
{
    QString safe;
    safe.reserve(label.size());
    for (const QChar c : label) {
        const bool unfit = c.category() == QChar::Other_Control || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                           c == QLatin1Char(':');
        safe += unfit ? QLatin1Char('_') : c;
    }
    // Repeated until none is left, because a replacement can meet another dot: "..." becomes "_."
    // and "a/../b" becomes "a___b".
    while (safe.contains(QLatin1String("..")))
        safe.replace(QLatin1String(".."), QLatin1String("_"));
    // A label that is empty or only blanks gives "_"; any other result keeps its outer blanks.
    return safe.trimmed().isEmpty() ? QStringLiteral("_") : safe;
}

QString archiveName(const QString &logPath, const QDateTime &now)
{
    const QFileInfo info(logPath);
    // completeBaseName drops only the last suffix, so "a.b.log" gives "a.b" before the infix and
    // "log" after the final dot.
    return info.completeBaseName() + ArchiveInfix + QLatin1Char(' ') + now.toString(QStringLiteral("MMddyyyy HHmm")) +
           QLatin1Char('.') + info.suffix();
}

QString GetNextAvailFile(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    if (!dir.exists(fileName))
        return fileName;
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString ext = info.suffix();
    for (int n = 1; n <= 997; ++n) {
        const QString candidate = QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(ext);
        if (!dir.exists(candidate))
            return candidate;
    }
    return QString();
}

QString archive(const QString &logPath, const QDateTime &now, QString *error)
{
    const QFileInfo info(logPath);
    const QString folder = info.absolutePath();
    const QString name = GetNextAvailFile(folder, archiveName(logPath, now));
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("No free archive name for ") + logPath;
        return QString();
    }
    const QString target = QDir(folder).filePath(name);
    // QFile::rename never replaces an existing file, and a rename is all or nothing: a stop half
    // way leaves the log under one of its two names with every entry in it.
    QFile log(logPath);
    if (!log.rename(target)) {
        if (error)
            *error = QStringLiteral("Unable to archive %1: %2").arg(logPath, log.errorString());
        return QString();
    }
    return target;
}

int deleteOldArchives(const QString &logPath, int days, const QDateTime &now)
{
    // Zero or a negative day count keeps every archive.
    if (days <= 0)
        return 0;
    const QFileInfo info(logPath);
    const QString prefix = info.completeBaseName() + ArchiveInfix;
    const QDir dir(info.absolutePath());
    int deleted = 0;
    // Listed without a name filter: a label's "*" or "?" is part of the name, not a pattern.
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files)) {
        if (!file.fileName().startsWith(prefix))
            continue;
        // The day count is widened to 64 bits before it is multiplied, so a large limit cannot
        // overflow; a file whose removal fails is left and not counted.
        if (file.lastModified().addSecs(qint64(days) * 24 * 3600) < now && QFile::remove(file.absoluteFilePath()))
            ++deleted;
    }
    return deleted;
}

} // namespace LogArchive
