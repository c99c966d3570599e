/*
 * Builds, reads and deletes the per-user autostart desktop entry that starts the program at login.
 * entryText() turns the executable and an optional home folder into the entry's bytes, and refuses
 * paths that hold control characters. write() saves those bytes with QSaveFile, remove() deletes
 * the entry, and isOn() reads the file back and counts it as on only when it has an Exec line with
 * a value. write() and remove() report errors as text, where an empty string means success.
 */
#include "Autostart.h"

#include "Program.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The Exec key runs its value as a command line: the path goes in double quotes with the
// characters that are special there escaped, so no path can add arguments or commands.
QString quotedForExec(const QString &path)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        // These four characters are backslash-escaped inside the double quotes. Example: for a"b
        // the loop gives "a\"b", and the final replace below writes it to the file as "a\\"b".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // A lone % would start a field code such as %f in Exec, so it is doubled to stand for
        // itself.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The entry's own string escaping comes on top of the command-line quoting.
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

} // namespace

Autostart::Autostart(const QString &directory, const QString &executable, const QString &home)
    : m_directory(directory), m_executable(executable), m_home(home)
{
}

QString Autostart::userDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString Autostart::entryPath() const
{
    return QDir(m_directory).filePath(QLatin1String(EntryName));
}

bool Autostart::isOn() const
{
    QFile entry(entryPath());
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    while (!entry.atEnd()) {
        // Each read takes at most 4096 bytes, so a longer line arrives in pieces, and only a piece
        // that begins with Exec= counts.
        const QByteArray line = entry.readLine(4096).trimmed();
        if (line.startsWith("Exec=") && !line.mid(5).trimmed().isEmpty())
            return true;
    }
    return false;
}

QByteArray Autostart::entryText(const QString &executable, const QString &home)
{
    if (executable.isEmpty())
        return {};
    // A control character such as a newline in either path would end the Exec line early and could
    // start a new key, so the whole entry is refused instead.
    for (const QChar c : executable + home) {
        if (c.category() == QChar::Other_Control)
            return {};
    }
    QByteArray text = "[Desktop Entry]\n"
                      "Type=Application\n";
    text += "Name=" + QByteArray(Program::Title) + "\n";
    text += "Exec=" + quotedForExec(executable).toUtf8();
    if (!home.isEmpty())
        text += " --home " + quotedForExec(home).toUtf8();
    text += "\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

QString Autostart::write() const
{
    const QByteArray text = entryText(m_executable, m_home);
    if (text.isEmpty())
        return QStringLiteral("The program's path cannot be written into an autostart entry.");
    if (!QDir().mkpath(m_directory))
        return QStringLiteral("The folder %1 cannot be made.").arg(m_directory);
    QSaveFile entry(entryPath());
    // QSaveFile writes to a temporary file, and only commit() replaces the entry, so a failed or
    // short write leaves any earlier entry as it was.
    if (!entry.open(QIODevice::WriteOnly) || entry.write(text) != text.size() || !entry.commit())
        return QStringLiteral("%1 cannot be written: %2").arg(entryPath(), entry.errorString());
    return QString();
}

QString Autostart::remove() const
{
    QFile entry(entryPath());
    // A missing entry counts as already removed.
    if (entry.exists() && !entry.remove())
        return QStringLiteral("%1 cannot be removed: %2").arg(entryPath(), entry.errorString());
    return QString();
}
