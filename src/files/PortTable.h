#pragma once

#include <QMap>
#include <QSet>
#include <QString>

// The program's port table in the options file: which device path each serial port number
// stands for ("COM3=/dev/serial/by-id/usb-..." in the "Ports" section). Site files keep only
// the number, so a chosen adapter is given the lowest free number once and keeps it; a by-id
// path lets the number follow the adapter to another socket.
class PortTable
{
public:
    static constexpr const char *Section = "Ports";
    static constexpr int MaxPort = 255;

    explicit PortTable(QString optionsFile);

    // Number -> device path, as the file holds them now; entries that are not COM1 to COM255
    // or name no path are not part of it.
    QMap<int, QString> entries() const;
    QString device(int number) const;
    // The number kept for a path; 0 when it has none.
    int numberOf(const QString &path) const;
    // The path's kept number, else the lowest number neither kept nor `reserved`, written to the
    // file. 0 when every number is taken, the path cannot be kept or the file cannot be written.
    int assign(const QString &path, const QSet<int> &reserved) const;

private:
    QString m_optionsFile;
};
