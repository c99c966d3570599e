#pragma once

#include "vqCommExport.h"

#include <QList>
#include <QString>

// One serial port of the machine as a person would recognise it.
struct VQCOMM_EXPORT SerialPortEntry
{
    QString path;   // the name to keep: the stable /dev/serial/by-id name where there is one
    QString device; // the device node it opens (/dev/ttyUSB0)
    QString description;
    QString manufacturer;
    QString serialNumber;
};

// The serial ports a device folder offers: what the system's port information lists, the stable
// names under serial/by-id (one entry per device, by the by-id name), and any ttyUSB and ttyACM
// node the information misses (a symbolic link, a pseudo-terminal standing in for an adapter).
// The folder is "/dev" in the program; a test hands in a folder of its own.
class VQCOMM_EXPORT SerialPortInventory
{
public:
    explicit SerialPortInventory(QString deviceRoot = QStringLiteral("/dev"));

    // Sorted by path.
    QList<SerialPortEntry> ports() const;

    // The device node a path opens, every link followed; the path itself when it leads nowhere.
    static QString resolved(const QString &path);

private:
    QString m_root;
};
