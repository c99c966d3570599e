#pragma once

#include <QString>

class Clock;
class Dialogs;

// The error log file "ErrorLog.txt" of the program folder: one line per trapped error.
// A file that has grown past 128 KiB means something is badly wrong; it is shown to the user
// and started afresh rather than growing without end.
class ErrorLog
{
public:
    static constexpr qint64 SizeLimit = 0x1FFFF;

    ErrorLog(QString filePath, QString headerTitle, QString companyName, const Clock &clock, Dialogs &dialogs);

    // Returns true when the line was written.
    bool write(const QString &text);

    const QString &filePath() const { return m_filePath; }

    // Errors 400 and 401 are expected during normal window handling and are never logged.
    static bool isIgnored(const QString &text);

private:
    QString m_filePath;
    QString m_headerTitle;
    QString m_companyName;
    const Clock &m_clock;
    Dialogs &m_dialogs;
};
