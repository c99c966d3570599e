#pragma once

#include <QByteArray>
#include <QString>

// "Start when I log in": a desktop entry in the user's own autostart folder
// ($XDG_CONFIG_HOME/autostart) that starts the program on the same program folder when that user
// logs in to the desktop. isOn() tells the real state, whatever a change managed.
class Autostart
{
public:
    static constexpr const char *EntryName = "KorvoController.desktop";

    // The executable and the program folder it is to open (none: the executable's own choice).
    Autostart(const QString &directory, const QString &executable, const QString &home = QString());

    // The logged-in user's autostart folder.
    static QString userDirectory();

    QString entryPath() const;
    // True when the entry exists and names a program to start.
    bool isOn() const;
    // Empty when done, else why not.
    QString write() const;
    QString remove() const;

    // The entry's text; empty when a path cannot be written into an entry.
    static QByteArray entryText(const QString &executable, const QString &home = QString());

private:
    QString m_directory;
    QString m_executable;
    QString m_home;
};
