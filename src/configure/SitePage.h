#pragma once

#include <QString>
#include <QStringList>
#include <array>

struct EEPromImage;
struct SiteData;

// Every control of the site page, as text, check and list index.
struct SitePageValues
{
    // The unit's timers, in the order of timerFields().
    static constexpr int TimerCount = 12;

    // Unit
    QString siteLabel;
    bool cellPhone = false;
    int expansionCount = 0; // shown only
    bool globalAlarms = false, dialOut = false, audioControl = false, invertDtmfRelays = false;
    bool pttEnabled = false;
    int pttChannel = 0;
    bool pttRaise = false;
    bool temperatureSensor = false; // program side: show the on-board sensor
    bool temperatureMapped = false;
    int temperatureChannel = -1; // -1: none selected
    int temperatureUnit = 0;
    int temperatureScale = 0;
    QString temperatureScalar;
    bool silenceSensor = false; // program side
    bool silenceMapped = false;
    int silenceChannel = 0;
    QString silenceThreshold;
    bool clockSyncEnabled = false;
    int clockSyncStatus = 0;
    QString ringsRemote, ringsLocal, badPasswords;
    bool remoteExit = false;
    QString exitCode;
    QString lineDetectDelay;
    int x10Module = 0;
    QString x10HouseCode;
    bool staticAddress = false;
    std::array<QString, 4> address;
    std::array<QString, TimerCount> timers;

    // Connection (program side)
    int connType = 0;
    bool autoConnect = false, forceReconnect = false;
    QString port; // "Com3", or a port list's label ("COM3  /dev/..."); empty when none
    QString baudRate, updateInterval, phoneNumber, modemSettings, host, hostPort;
    bool syncClock = false;
    int relayProtect = 0;

    // Logs
    std::array<QString, 3> logFiles; // hardware data log, hardware error log, software log
    QString logInterval, logDays, logSizeLimit;
    std::array<QString, 4> logFormat;
    bool appendMarkers = false;
    std::array<QString, 6> alarmSymbols;
    // Delivery of the software log: option and (hour, day) details per kind, e-mail address and subject.
    quint8 printOption = 0, emailOption = 0;
    std::array<quint8, 2> printDetails{}, emailDetails{};
    quint8 printTarget = 0; // SiteLogs::PrintTarget
    QString logEmailAddress, logEmailSubject;

    // E-mail and disconnect
    bool useOutlook = false;
    QString smtpServer, smtpPort, senderName, senderEmail;
    int smtpTls = 0; // index into ConfigLists::smtpTlsModes()
    bool requiresAuthentication = false;
    QString userName, password; // shown decoded
    bool loginWithoutTls = false;
    QString tokenFile, tokenCommand; // the XOAUTH2 access token's source
    QString additionalText;
    bool emailOnDisconnect = false;
    QString disconnectEmail;
    bool retainData = false;
};

// Fills and stores the site page: which field each control shows and how.
namespace SitePage {

struct TimerField
{
    const char *control;
    const char *caption;
    quint16 EEPromImage::*field;
};
const std::array<TimerField, SitePageValues::TimerCount> &timerFields();

SitePageValues load(const SiteData &site, int hardwareId);
// Stores the unit settings and the program-side settings of the page.
void store(const SitePageValues &values, SiteData &site, int hardwareId);
// Only the connection settings (all a Reader or Controller may change, and all "Save" keeps
// while the unit's version is unknown).
void storeConnection(const SitePageValues &values, SiteData &site);
// The connection settings of `connType` as stored, into the page.
void loadConnection(const SiteData &site, int connType, SitePageValues &values);

// "Expansions (n)".
QString expansionCaption(int count);
// The web-server address the octets make, "a.b.c.d".
QString webAddress(const std::array<QString, 4> &octets);

} // namespace SitePage
