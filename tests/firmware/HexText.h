#pragma once

#include "LoaderPlan.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// Intel HEX text for the firmware tests: records written out by hand, and images made by the
// real toolchain (objcopy) from binaries the test writes.
namespace HexText {

// One record line with its checksum.
inline QByteArray record(int address, int type, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    bytes.append(char(LoaderPlan::checksum(bytes)));
    return ':' + bytes.toHex().toUpper() + "\r\n";
}
inline QByteArray row(int address, int length, char fill)
{
    return record(address, 0, QByteArray(length, fill));
}
// The extended linear address record that selects flash (0x00), fuses (0x30) or EEPROM (0xF0).
inline QByteArray space(quint8 selector)
{
    return record(0, 4, QByteArray("\x00", 1) + char(selector));
}
inline QByteArray end()
{
    return record(0, 1, {});
}

// objcopy's HEX of `data` placed at `address`; empty when objcopy fails.
inline QByteArray objcopyHex(const QString &folder, const QString &name, const QByteArray &data, quint32 address)
{
    const QString bin = QDir(folder).filePath(name + QStringLiteral(".bin"));
    const QString hex = QDir(folder).filePath(name + QStringLiteral(".hex"));
    QFile out(bin);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
        return {};
    out.close();
    QProcess objcopy;
    objcopy.start(QStringLiteral("objcopy"), {QStringLiteral("-I"), QStringLiteral("binary"), QStringLiteral("-O"),
                                              QStringLiteral("ihex"), QStringLiteral("--change-addresses"),
                                              QStringLiteral("0x") + QString::number(address, 16), bin, hex});
    if (!objcopy.waitForFinished(30000) || objcopy.exitCode() != 0)
        return {};
    QFile in(hex);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The records of a HEX text without its end-of-file record, so that images can be joined.
inline QByteArray withoutEnd(const QByteArray &hex)
{
    QByteArray kept;
    for (const QByteArray &line : hex.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(":00000001"))
            kept += trimmed + "\r\n";
    }
    return kept;
}

// A program image as a toolchain builds one: program code from address 0, the row at 0xFF38
// that ends the flash, configuration fuses and EEPROM data, each part made by objcopy. `code`
// is what the unit's flash must hold afterwards from address 0.
struct ToolchainImage
{
    QByteArray hex;
    QByteArray code;
    QByteArray lastRow;
};

inline ToolchainImage toolchainImage(const QString &folder, int codeSize)
{
    ToolchainImage image;
    for (int i = 0; i < codeSize; ++i)
        image.code.append(char((i * 7 + 3) & 0xFF));
    image.lastRow = QByteArray("\x02\x05\x4b\x56", 4);
    const QByteArray code = objcopyHex(folder, QStringLiteral("code"), image.code, 0);
    const QByteArray last = objcopyHex(folder, QStringLiteral("last"), image.lastRow, 0xFF38);
    const QByteArray fuses = objcopyHex(folder, QStringLiteral("fuses"), QByteArray("\x3f\x1e", 2), 0x300000);
    const QByteArray eeprom = objcopyHex(folder, QStringLiteral("eeprom"), QByteArray(8, '\x11'), 0xF00000);
    if (code.isEmpty() || last.isEmpty() || fuses.isEmpty() || eeprom.isEmpty())
        return {};
    image.hex = withoutEnd(code) + withoutEnd(last) + withoutEnd(fuses) + withoutEnd(eeprom) + end();
    return image;
}

} // namespace HexText
