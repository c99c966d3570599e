#pragma once

#include "EEPromImage.h"
#include "SEEPromImage.h"

#include <QDateTime>
#include <QString>
#include <optional>

class Program;
class Site;

// Keeps a unit's configuration across a firmware update, which erases most of it: before the
// flash the whole configuration is downloaded through the site and saved beside the firmware
// file; after the unit has restarted it is uploaded again and checked item by item against a
// fresh download. The site's own serial link carries both; it is disconnected in between so that
// the updater's link can open the port.
class ConfigKeeper
{
public:
    // How long a unit may take to come back after its flash.
    static constexpr int RestartLimitMs = 60000;

    ConfigKeeper(Program &program, Site &site) : m_program(program), m_site(site) {}

    // Downloads and saves; the file is a site file enciphered with the security key, or the site
    // export text when there is no key (korvoctl). False with `error` set when the configuration
    // did not arrive whole or the file could not be written; the site is disconnected afterwards.
    bool save(const QString &firmwarePath, const QString &securityKey, QString &error);
    QString savedPath() const { return m_savedPath; }

    // Waits for the unit, uploads the saved configuration, downloads it again and compares.
    // `detail` says how far it came; true only when every item reads back as it was saved.
    bool restore(QString &detail);
    // The unit's firmware version as the restarted unit reported it.
    QString restartedVersion() const { return m_restartedVersion; }

    // "<firmware file's name> config <date and time>.<ste|txt>" in the firmware file's folder.
    static QString backupPath(const QString &firmwarePath, const QDateTime &when, bool enciphered);

private:
    bool connect(int limitMs);

    Program &m_program;
    Site &m_site;
    std::optional<EEPromImage> m_savedEE;
    std::optional<SEEPromImage> m_savedSEE;
    QString m_savedPath;
    QString m_restartedVersion;
};
