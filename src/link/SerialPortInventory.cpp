/*
 * Lists the serial ports under one device folder from three sources, merged into a map keyed by
 * the resolved device node. The system's port information supplies the descriptions, the ttyUSB
 * and ttyACM scan adds nodes it missed, and the by-id scan gives the stable name to keep. Entries
 * come back sorted by that name.
 */
#include "SerialPortInventory.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSerialPortInfo>
#include <algorithm>

SerialPortInventory::SerialPortInventory(QString deviceRoot) : m_root(QDir::cleanPath(std::move(deviceRoot))) {}

QString SerialPortInventory::resolved(const QString &path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

QList<SerialPortEntry> SerialPortInventory::ports() const
{
    // Keyed by the device node, so that every name of one device makes one entry.
    QMap<QString, SerialPortEntry> byDevice;
    // operator[] creates an empty entry on first use, and its empty device marks it as new. Path
    // and device are therefore set once, and later sources only add to the entry.
    const auto entryFor = [&byDevice](const QString &device) -> SerialPortEntry & {
        SerialPortEntry &entry = byDevice[device];
        if (entry.device.isEmpty())
            entry.path = entry.device = device;
        return entry;
    };

    const QString rootPrefix = m_root + QLatin1Char('/');
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        // Ports outside the folder are left out, so a test folder sees only its own nodes.
        if (!info.systemLocation().startsWith(rootPrefix))
            continue;
        SerialPortEntry &entry = entryFor(resolved(info.systemLocation()));
        entry.description = info.description();
        entry.manufacturer = info.manufacturer();
        entry.serialNumber = info.serialNumber();
    }

    const QDir root(m_root);
    for (const QFileInfo &node :
         root.entryInfoList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}, QDir::System | QDir::Files)) {
        if (node.exists())
            entryFor(resolved(node.absoluteFilePath()));
    }

    const QDir byId(rootPrefix + QStringLiteral("serial/by-id"));
    for (const QFileInfo &name : byId.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        // A name whose device is gone (an adapter just unplugged) offers nothing to open.
        if (!name.exists())
            continue;
        SerialPortEntry &entry = entryFor(resolved(name.absoluteFilePath()));
        // The by-id names come in name order, so when two names lead to one device the first
        // alphabetically stays as the path.
        if (!entry.path.contains(QStringLiteral("/serial/by-id/")))
            entry.path = name.absoluteFilePath();
    }

    QList<SerialPortEntry> ports = byDevice.values();
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortEntry &a, const SerialPortEntry &b) { return a.path < b.path; });
    return ports;
}
