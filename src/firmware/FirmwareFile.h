#pragma once

#include "ContainerVersion.h"
#include "HexImage.h"
#include "modMD5Shell.h"

#include <QString>
#include <vector>

class Program;

// A firmware (KFF) file: an Intel HEX image enciphered in the program's file container under the
// signature "KFW" and the firmware's version. Loading checks the container, asks whether to go
// on with the version found, deciphers into a private temporary folder and checks the whole
// image and its loader packets, so a file that could not be flashed whole is refused before any
// unit is touched. Questions and messages go through the program's Dialogs.
class FirmwareFile
{
public:
    static constexpr const char *Signature = "KFW";
    static constexpr const char *HeaderTitle = "| KORVO-8: DO NOT MANIPULATE FIRMWARE DATA BELOW |";
    static constexpr const char *InvalidFile = "Invalid KFF file.  Please obtain the latest KorvoController and KFF files.";
    // Larger files hold no image a unit's flash could take.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

    // Confirmed: the caller already said yes to the version (korvoctl's flash), so it is not asked.
    enum class VersionQuestion { Ask, Confirmed };

    explicit FirmwareFile(Program &program) : m_program(program) {}

    bool LoadKFFFile(const QString &path, VersionQuestion question = VersionQuestion::Ask,
                     const modMD5Shell::Progress &progress = {});
    void clear();

    bool loaded() const { return !m_rows.empty(); }
    int major() const { return m_version.major; }
    int minor() const { return m_version.minor; }
    // "2.5": major "." minor, in decimal without leading zeros.
    QString versionText() const;
    const std::vector<HexRow> &rows() const { return m_rows; }
    const QByteArray &image() const { return m_image; }

    // Enciphers a HEX file into a KFF file of that version. The HEX is checked first: a file that
    // could not be flashed is not encoded. False with `error` set otherwise.
    static bool encode(Program &program, const QString &hexPath, const QString &kffPath, int major, int minor,
                       QString &error, const modMD5Shell::Progress &progress = {});
    // The header texts of a firmware file encoded at `when`.
    static ContainerHeader header(const QDateTime &when);
    // The image's rows and packets, checked; false with `error` naming the line otherwise.
    static bool checkImage(const QByteArray &image, std::vector<HexRow> &rows, QString &error);

private:
    bool refuse(const QString &text);

    Program &m_program;
    ContainerVersion m_version;
    QByteArray m_image;
    std::vector<HexRow> m_rows;
};
