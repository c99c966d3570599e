/*
 * Runs one firmware update on a unit on a serial port, with a FirmwareSession doing the talking
 * and a loaded FirmwareFile giving the image and its version. run refuses without a password, may
 * save the unit's configuration through a ConfigKeeper, opens the session's link, asks the unit's
 * version and hands it to flash, which asks, warns and uploads. The session's link is closed
 * before the keeper restores the configuration through the site. Each outcome ends in one audit
 * entry, and each ended step is emitted through reported.
 */
#include "FirmwareUpdate.h"

#include "ConfigKeeper.h"
#include "Dialogs.h"
#include "FirmwareFile.h"
#include "FirmwareSession.h"
#include "FirmwareVersion.h"
#include "IvqSerialComm.h"
#include "Program.h"
#include "Site.h"

#include <optional>

namespace {
const QString CrLf = QStringLiteral("\r\n");

// The version text of the unit's answer without its status letter and hardware identity.
QString unitVersionText(const QByteArray &reply)
{
    // Removes every 'k' and keeps the first two dot-separated fields: "k2.05" gives "2.05", and
    // anything after a second dot is dropped.
    return QString::fromLatin1(reply).remove(QLatin1Char('k')).section(QLatin1Char('.'), 0, 1);
}
} // namespace

FirmwareUpdate::FirmwareUpdate(Program &program, FirmwareSession &session, const FirmwareFile &firmware,
                               const QString &firmwarePath, QObject *parent)
    : QObject(parent), m_program(program), m_session(session), m_firmware(firmware), m_firmwarePath(firmwarePath)
{
}

bool FirmwareUpdate::openPort(int port, Site *site)
{
    IvqSerialComm &link = m_session.link();
    // A site given here is disconnected, and the port tried once more, only when this first try
    // fails and that site is connected.
    if (link.testConnect(qint16(port)))
        return true;
    // The site on that port may still hold it.
    if (site && site->IsConnected()) {
        site->Disconnect();
        if (link.testConnect(qint16(port)))
            return true;
    }
    m_program.dialogs().message(QStringLiteral("Unable to connect on select COM port."),
                                QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
    return false;
}

bool FirmwareUpdate::flash(const QByteArray &unitVersion, bool versionConfirmed)
{
    const QString target = m_firmware.versionText();
    const bool recovery = m_session.recovery();
    const FirmwareVersion unit = FirmwareVersion::parse(unitVersion.mid(1));
    emit reported(QStringLiteral("version"), recovery ? QStringLiteral("recovery") : unitVersionText(unitVersion),
                  recovery ? QStringLiteral("Recovery mode: the unit's version is not asked for.")
                           : QStringLiteral("The unit runs firmware %1.").arg(unitVersionText(unitVersion)));
    // Strictly newer only: file 2.5 against unit 2.4 goes on without asking, while 2.5 against 2.5
    // or 3.0 asks.
    const bool newer = m_firmware.major() > unit.major
                       || (m_firmware.major() == unit.major && m_firmware.minor() > unit.minor);
    // The question is skipped in recovery and when the caller confirmed the version; a No returns
    // false before anything is sent.
    if (!recovery && !newer && !versionConfirmed
        && !m_program.dialogs().question(QStringLiteral("Current firmware version: ") + unitVersionText(unitVersion)
                                             + CrLf + QStringLiteral("Replacing with version ") + target + CrLf + CrLf
                                             + QStringLiteral("Are you sure you want to continue with the upload?"),
                                         QStringLiteral("Same or newer version found.")))
        return false;
    m_program.dialogs().message(QStringLiteral("FIRMWARE UPDATE PROCESS MAY TAKE A COUPLE OF MINUTES.") + CrLf + CrLf
                                    + QStringLiteral("DO NOT DISCONNECT THE SERIAL CABLE OR POWER THE UNIT OFF AS THIS "
                                                     "MAY RENDER THE UNIT NON-FUNCTIONAL!!!"),
                                QStringLiteral("FIRMWARE UPDATE WARNING!!!"), Dialogs::Icon::Critical);
    // The warning above comes before every upload, recovery included. DoFWUpload builds the
    // packets from the file's rows and may ask its own retry questions; its false is reported as a
    // failed flash.
    if (!m_session.DoFWUpload(m_firmware.rows())) {
        emit reported(QStringLiteral("flashed"), QStringLiteral("failed"), QStringLiteral("The firmware was not flashed."));
        return false;
    }
    emit reported(QStringLiteral("flashed"), target, QStringLiteral("Firmware %1 flashed.").arg(target));
    m_program.dialogs().message(QStringLiteral("Firmware updated to v") + target + QStringLiteral(" successfully."),
                                QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
    return true;
}

bool FirmwareUpdate::run(int port, const Options &options)
{
    // Checked first, so without a password no configuration is saved and the port is not opened.
    if (m_session.password().isEmpty()) {
        m_program.dialogs().message(QStringLiteral("Password is required to communicate with the hardware."),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
        return false;
    }
    Dialogs &dialogs = m_program.dialogs();
    // Set only when a site is given and keeping is Yes, or Ask answered yes; whether it holds a
    // value later decides whether a restore is tried.
    std::optional<ConfigKeeper> keeper;
    if (options.site && options.keepConfig != FirmwareUpdate::KeepConfig::No
        && (options.keepConfig == KeepConfig::Yes
            || dialogs.question(QStringLiteral("Download the unit's configuration and save it before the update, then "
                                               "upload it again once the unit has restarted?"),
                                QStringLiteral("Keep the configuration")))) {
        keeper.emplace(m_program, *options.site);
        QString error;
        if (keeper->save(m_firmwarePath, options.securityKey, error)) {
            emit reported(QStringLiteral("config-saved"), keeper->savedPath(),
                          QStringLiteral("The unit's configuration is saved in %1.").arg(keeper->savedPath()));
        } else {
            // Without the keeper no restore is tried; the update goes on only if the user agrees
            // to flash without the saved configuration.
            keeper.reset();
            emit reported(QStringLiteral("config-saved"), QStringLiteral("failed"),
                          QStringLiteral("The unit's configuration was not saved: %1.").arg(error));
            if (!dialogs.question(QStringLiteral("The unit's configuration could not be saved: %1.").arg(error) + CrLf
                                      + CrLf + QStringLiteral("Update the firmware without keeping it?"),
                                  QStringLiteral("Keep the configuration")))
                return false;
        }
    }

    if (!openPort(port, options.site))
        return false;
    // DownloadFirmware may turn recovery on when the unit does not answer and the user agrees; an
    // empty answer without recovery skips flash entirely.
    const QByteArray unitVersion = m_session.DownloadFirmware();
    const bool flashed
        = (!unitVersion.isEmpty() || m_session.recovery()) && flash(unitVersion, options.versionConfirmed);
    // Closed on every path from here, so the site's link can take the port again for the restore.
    m_session.link().vqcDisconnect();
    if (!flashed || !keeper) {
        auditFlash(port, options.site, unitVersion, flashed, QString());
        return flashed;
    }

    // The site's link takes the port again to bring the configuration back.
    QString detail;
    // detail holds the summary on success or the reason on failure; both are reported below.
    const bool restored = keeper->restore(detail);
    if (!keeper->restartedVersion().isEmpty())
        emit reported(QStringLiteral("restarted"), keeper->restartedVersion(),
                      QStringLiteral("The unit restarted with firmware %1.").arg(keeper->restartedVersion()));
    if (restored) {
        emit reported(QStringLiteral("config-restored"), detail,
                      QStringLiteral("The configuration is back in the unit and reads back unchanged (%1).").arg(detail));
    } else {
        emit reported(QStringLiteral("config-restored"), QStringLiteral("failed"),
                      QStringLiteral("The configuration was not restored: %1.").arg(detail));
        dialogs.message(QStringLiteral("The unit's configuration could not be restored: %1.").arg(detail) + CrLf + CrLf
                            + QStringLiteral("It is saved in %1.").arg(keeper->savedPath()),
                        QString::fromLatin1(Program::Title), Dialogs::Icon::Critical);
    }
    auditFlash(port, options.site, unitVersion, flashed,
               QStringLiteral("restarted with %1; configuration %2")
                   .arg(keeper->restartedVersion().isEmpty() ? QStringLiteral("unknown") : keeper->restartedVersion(),
                        restored ? QStringLiteral("restored") : QStringLiteral("not restored: ") + detail));
    // The result is the flash alone: a failed restore is reported and shown, but does not make the
    // update false.
    return flashed;
}

void FirmwareUpdate::auditFlash(int port, Site *site, const QByteArray &unitVersion, bool flashed, const QString &after)
{
    // For example "file fw.kff, version 2.5, unit had 2.04" for a unit that answered "k2.04".
    const QString parameters = QStringLiteral("file %1, version %2.%3, unit had %4")
                                   .arg(m_firmwarePath)
                                   .arg(m_firmware.major())
                                   .arg(m_firmware.minor())
                                   .arg(m_session.recovery() ? QStringLiteral("no version asked (recovery)")
                                                             : unitVersionText(unitVersion));
    QString result = flashed ? QStringLiteral("flashed") : QStringLiteral("not flashed");
    if (!after.isEmpty())
        result += QStringLiteral("; ") + after;
    // A site keeps the entry in its own audit; without one the program's trail gets it, with
    // "serial COM3" as its link for port 3.
    if (site) {
        site->audit(QStringLiteral("Firmware flash"), parameters, result);
        return;
    }
    AuditEntry entry;
    entry.link = QStringLiteral("serial COM%1").arg(port);
    entry.action = QStringLiteral("Firmware flash");
    entry.parameters = parameters;
    entry.result = result;
    m_program.audit(entry);
}
