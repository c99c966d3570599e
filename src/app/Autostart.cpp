#include "Autostart.h"

#include "Program.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// The Exec key runs its value as a command line: the path goes in double quotes with the
// characters that are special there escaped, so no path can add arguments or commands.
QString quotedForExec(const QString &path)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The entry's own string escaping comes on top of the command-line quoting.
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

} // namespace

Autostart::Autostart(const QString &directory, const QString &executable)
    : m_directory(directory), m_executable(executable)
{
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
        const QByteArray line = entry.readLine(4096).trimmed();
        if (line.startsWith("Exec=") && !line.mid(5).trimmed().isEmpty())
            return true;
    }
    return false;
}

QByteArray Autostart::entryText(const QString &executable)
{
    if (executable.isEmpty())
        return {};
    for (const QChar c : executable) {
        if (c.category() == QChar::Other_Control)
            return {};
    }
    QByteArray text = "[Desktop Entry]\n"
                      "Type=Application\n";
    text += "Name=" + QByteArray(Program::Title) + "\n";
    text += "Exec=" + quotedForExec(executable).toUtf8() + "\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

void Autostart::write() const
{
    const QByteArray text = entryText(m_executable);
    if (text.isEmpty())
        return;
    QSaveFile entry(entryPath());
    if (entry.open(QIODevice::WriteOnly) && entry.write(text) == text.size())
        entry.commit();
}

void Autostart::remove() const
{
    QFile::remove(entryPath());
}
