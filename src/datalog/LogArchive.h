#pragma once

#include <QDateTime>
#include <QString>

// Archiving a software log: the log file gets a name with the time stamp beside it, and archives
// older than the site's age limit are deleted.
namespace LogArchive {

// A site label made fit to be part of a file name: no folder separators, no "..", no control
// characters, so a label never leads a log out of its folder.
QString safeFileNamePart(const QString &label);

// "<name> Archived Software Log MMddyyyy HHmm.<ext>" for the log file `logPath`.
QString archiveName(const QString &logPath, const QDateTime &now);

// `fileName` in `folder` when no such file exists, else the first free "<base> (n).<ext>" for n
// from 1 to 997; empty when every one of them exists (an archive never overwrites a file).
QString GetNextAvailFile(const QString &folder, const QString &fileName);

// Renames the log to its archive name; the archive's path, or empty (with `error` set) when the
// rename failed and the log stays where it was.
QString archive(const QString &logPath, const QDateTime &now, QString *error);

// Deletes the archives of this log (their names begin with the log's base name and
// " Archived Software Log", compared as text) last written more than `days` days before `now`.
// Returns how many went.
int deleteOldArchives(const QString &logPath, int days, const QDateTime &now);

} // namespace LogArchive
