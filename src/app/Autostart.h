#pragma once

#include <QByteArray>
#include <QString>

// "Start with the system": a desktop entry in the per-machine autostart folder that starts the
// program when a user logs on. Changing it needs the right to write that folder; without it the
// change fails silently and isOn() tells the real state.
class Autostart
{
public:
    static constexpr const char *SystemDirectory = "/etc/xdg/autostart";
    static constexpr const char *EntryName = "KorvoController.desktop";

    Autostart(const QString &directory, const QString &executable);

    QString entryPath() const;
    // True when the entry exists and names a program to start.
    bool isOn() const;
    void write() const;
    void remove() const;

    // The entry's text; empty when the executable path cannot be written into an entry.
    static QByteArray entryText(const QString &executable);

private:
    QString m_directory;
    QString m_executable;
};
