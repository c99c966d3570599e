#pragma once

#include <QObject>
#include <QString>

class FirmwareFile;
class FirmwareSession;
class Program;
class Site;

// One update of a unit with a loaded firmware file: the version check and its question, the
// warning, the flash through the updater's session and, when asked for, keeping the unit's
// configuration across it. Each step is reported as it ends. The window and korvoctl both run
// it; what they do around it (their controls, the question about the next unit) stays with them.
class FirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    enum class KeepConfig { No, Ask, Yes };

    struct Options
    {
        // The caller already said yes to flashing this version whatever the unit runs (korvoctl).
        bool versionConfirmed = false;
        KeepConfig keepConfig = KeepConfig::No;
        // The site whose port this is: it gives up the port, and carries the configuration.
        Site *site = nullptr;
        // Enciphers the saved configuration as a site file; empty saves the export text.
        QString securityKey;
    };

    FirmwareUpdate(Program &program, FirmwareSession &session, const FirmwareFile &firmware, const QString &firmwarePath,
                   QObject *parent = nullptr);

    // True when the unit on `port` took the firmware.
    bool run(int port, const Options &options);

signals:
    // A step has ended: a short name and value ("flashed", "2.5") and a sentence for a person.
    void reported(const QString &step, const QString &value, const QString &text);

private:
    bool openPort(int port, Site *site);
    bool flash(const QByteArray &unitVersion, bool versionConfirmed);
    // Keeps the flash in the audit trail: file, versions before and after, outcome.
    void auditFlash(int port, Site *site, const QByteArray &unitVersion, bool flashed, const QString &after);

    Program &m_program;
    FirmwareSession &m_session;
    const FirmwareFile &m_firmware;
    QString m_firmwarePath;
};
