/*
 * Appends timestamped error lines to a log file and writes a two-line header into a new or empty
 * file. Once the file has grown past SizeLimit, it is opened for the user, explained in a message
 * box and deleted instead of taking the line.
 */
#include "ErrorLog.h"

#include "Clock.h"
#include "Dialogs.h"

#include <QFile>

ErrorLog::ErrorLog(QString filePath, QString headerTitle, QString companyName, const Clock &clock, Dialogs &dialogs)
    : m_filePath(std::move(filePath)), m_headerTitle(std::move(headerTitle)), m_companyName(std::move(companyName)),
      m_clock(clock), m_dialogs(dialogs)
{
}

bool ErrorLog::isIgnored(const QString &text)
{
    // The second word is read as a number: "Error 400 (...)" is ignored, "Error 4000 (...)" is
    // not, and a one-word text is never ignored.
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.size() < 2)
        return false;
    bool ok = false;
    const double number = words.at(1).toDouble(&ok);
    return ok && (number == 400 || number == 401);
}

bool ErrorLog::write(const QString &text)
{
    if (isIgnored(text))
        return false;

    QFile file(m_filePath);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return false;

    // The header is written only into an empty file and counts toward the size limit.
    if (file.size() == 0) {
        file.write((m_headerTitle + QStringLiteral(" Error Log\n")).toLatin1());
        file.write(QByteArray(32, '=') + '\n');
    }

    // The size is checked before the line is written, so the file can pass the limit by one line;
    // the line that finds it too large is lost, and the next write starts a new file with a
    // header.
    if (file.size() > SizeLimit) {
        file.close();
        m_dialogs.openWithDefaultProgram(m_filePath);
        m_dialogs.message(QStringLiteral("'ErrorLog.txt' is too large, indicating there's something wrong with the "
                                         "software and/or its components.\r\n\r\nPlease email the contents of "
                                         "'ErrorLog.txt' shown in the Notepad window to ")
                              + m_companyName + QStringLiteral("'s support team."),
                          m_headerTitle, Dialogs::Icon::Information);
        QFile::remove(m_filePath);
        return false;
    }

    const QString line = m_clock.now().toString(QStringLiteral("MM/dd/yyyy HH:mm")) + QLatin1Char(' ') + text;
    // toLatin1 turns characters outside Latin-1 into '?'.
    file.write(line.toLatin1() + '\n');
    return true;
}
