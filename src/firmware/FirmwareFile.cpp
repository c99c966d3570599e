/*
 * Reads and writes firmware container files. LoadKFFFile() checks the header, asks about the
 * version and deciphers the body with a key made from that version. The image must then pass the
 * hex and loader checks before it replaces m_version, m_image and m_rows. encode() runs the same
 * image check and then enciphers a hex file with the given version. Any failure on loading shows a
 * critical dialog through refuse() and leaves the object cleared.
 */
#include "FirmwareFile.h"

#include "Clock.h"
#include "Dialogs.h"
#include "FirmwareKey.h"
#include "LoaderPlan.h"
#include "MemoryVariant.h"
#include "Program.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

namespace {
const QString CrLf = QStringLiteral("\r\n");
} // namespace

QString FirmwareFile::versionText() const
{
    // The minor number is not padded, so 3 and 7 give "3.7".
    return QString::number(m_version.major) + QLatin1Char('.') + QString::number(m_version.minor);
}

void FirmwareFile::clear()
{
    m_version = ContainerVersion();
    m_image.clear();
    m_rows.clear();
}

bool FirmwareFile::refuse(const QString &text)
{
    // It always returns false, so a caller can show the dialog and stop in one statement.
    m_program.dialogs().message(text, QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
    return false;
}

bool FirmwareFile::checkImage(const QByteArray &image, std::vector<HexRow> &rows, QString &error)
{
    const auto parsed = HexImage::parse(image, error);
    if (!parsed)
        return false;
    // The packets differ between the unit kinds only in the closing packet's address.
    if (!LoaderPlan::build(*parsed, MemoryVariant::korvo().firmwareUpdateModeAddress(), error))
        return false;
    // rows is assigned only on success, so the caller's vector is unchanged when the check fails.
    rows = *parsed;
    return true;
}

bool FirmwareFile::LoadKFFFile(const QString &path, VersionQuestion question, const modMD5Shell::Progress &progress)
{
    // The object is cleared before any check, so every failure below leaves it empty.
    clear();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("Unable to access the KFF file. ") + file.errorString());
    ContainerHeader header;
    ContainerVersion version;
    // The size is checked before reading, so an oversized file is refused without reading its
    // records.
    if (file.size() > MaxFileSize || !header.read(file) || !version.read(file) || version.signature != Signature)
        return refuse(QString::fromLatin1(InvalidFile));
    // The file is closed here because DecMD5 opens it again by path.
    file.close();

    // Declining returns false without a dialog, and nothing has been deciphered yet.
    if (question == VersionQuestion::Ask
        && !m_program.dialogs().question(QStringLiteral("Following flash file version detected:") + CrLf + CrLf
                                             + QStringLiteral("Major: ") + QString::number(version.major) + CrLf
                                             + QStringLiteral("Minor: ") + QString::number(version.minor) + CrLf
                                             + CrLf + QStringLiteral("Do you want to continue?"),
                                         QString::fromLatin1(Program::Title)))
        return false;

    // The plain image goes to a folder only this process can read, removed with it.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return refuse(QStringLiteral("Unable to access the KFF file. ") + scratch.errorString());
    const QString plainPath = scratch.filePath(QStringLiteral("FWValidate"));
    // The key depends on the major and minor numbers in the file. A file whose version records do
    // not match its body therefore fails as a wrong key, and DecMD5 does not log that case.
    if (!modMD5Shell::DecMD5(m_program, path, plainPath, FirmwareKey::keyText(m_program, version.major, version.minor),
                             progress))
        return refuse(QString::fromLatin1(InvalidFile));
    QFile plain(plainPath);
    if (!plain.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("Unable to access the KFF file. ") + plain.errorString());
    const QByteArray image = plain.readAll();

    std::vector<HexRow> rows;
    QString error;
    if (!checkImage(image, rows, error))
        return refuse(QStringLiteral("The firmware image in %1 cannot be flashed. %2")
                          .arg(QFileInfo(path).fileName(), error));
    // The members are set only after every check has passed, all three together.
    m_version = version;
    m_image = image;
    m_rows = std::move(rows);
    return true;
}

ContainerHeader FirmwareFile::header(const QDateTime &when)
{
    ContainerHeader h;
    // Slots 0, 1, 3 and 4 are filled; slot 2 keeps its default.
    h.texts[0] = HeaderTitle;
    // The date follows the system locale's short format, so the same moment gives different text
    // on different hosts.
    h.texts[1] = QLocale::system().toString(when, QLocale::ShortFormat).toLatin1();
    h.texts[3] = "Korvo-8 remote site controller firmware - https://www.korvo-controls.example/";
    h.texts[4] = "Copyright (c) " + QByteArray::number(when.date().year())
                 + " Korvo Controls. All rights reserved. Flash only into Korvo-8 and LM6 units.";
    return h;
}

bool FirmwareFile::encode(Program &program, const QString &hexPath, const QString &kffPath, int major, int minor,
                          QString &error, const modMD5Shell::Progress &progress)
{
    // Each number is stored as quint8, so the range is checked first; 256 would otherwise wrap to
    // 0.
    if (major < 0 || major > 255 || minor < 0 || minor > 255) {
        error = QStringLiteral("A version number must lie between 0 and 255.");
        return false;
    }
    QFile hex(hexPath);
    if (!hex.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Unable to read %1: %2").arg(hexPath, hex.errorString());
        return false;
    }
    // The size is checked on the open file, before readAll loads it into memory.
    if (hex.size() > MaxFileSize) {
        error = QStringLiteral("%1 is too large for a firmware image.").arg(hexPath);
        return false;
    }
    std::vector<HexRow> rows;
    if (!checkImage(hex.readAll(), rows, error))
        return false;
    // EncMD5 reopens the hex file by path, so this handle is closed first.
    hex.close();
    ContainerVersion version;
    version.signature = Signature;
    version.major = quint8(major);
    version.minor = quint8(minor);
    // Mode 1 uses the raw MD5 digest as keystream.
    version.keystreamMode = 1;
    // EncMD5 also reports its own failure to the error log; this adds the message for the caller.
    if (!modMD5Shell::EncMD5(program, hexPath, kffPath, FirmwareKey::keyText(program, major, minor),
                             header(program.clock().now()), version, progress)) {
        error = QStringLiteral("Unable to write %1.").arg(kffPath);
        return false;
    }
    return true;
}
