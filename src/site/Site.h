#pragma once

#include "AccessLevels.h"
#include "CommandExecutor.h"
#include "ConnectionState.h"
#include "ShutdownParticipant.h"
#include "SiteAlarms.h"
#include "SiteConnection.h"
#include "SiteExchange.h"
#include "SiteId.h"
#include "SitePoller.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class IvqINETComm;
class IvqSerialComm;
class IvqTCPIPComm;
class LoginPrompt;
class Program;
struct EEPromImage;
struct SEEPromImage;
struct SiteData;
struct SiteRecord;

// One site's conversation with its unit: it connects, identifies the unit, sends every request
// through its queue one at a time (framed with the access code of the requesting user's level),
// polls the unit group by group and holds the live state every view of the site reads.
//
// Site is the face the rest of the program talks to; the work is done by its parts: the
// exchange on a link, the command-queue executor, the poller and the connection lifecycle.
class Site : public QObject, public ShutdownParticipant
{
    Q_OBJECT
public:
    // Connection types.
    static constexpr int ConnSerial = 0;
    static constexpr int ConnModem = 1;
    static constexpr int ConnTCPIP = 2;
    static constexpr int ConnWebServer = 3;

    // ChangeStatus values.
    enum StatusChange { Connecting = 0, Connected = 1, Disconnected = 2, RefreshTimeouts = 3, Disconnecting = 4 };

    // A unit that keeps answering "too few parameter bytes" to a serial-EEPROM read is asked
    // again this many times before the user decides whether to go on.
    static constexpr int SEEPROMReadShortAnswerRetries = 16;
    static constexpr int SEEPROMReadChecksumAttempts = 4;
    // A voice page's command is tried this often before the page is given up.
    static constexpr int VoicePageAttempts = 4;
    static constexpr int SEEPROMWriteAttempts = 4;
    static constexpr int SEEPROMWritePauseMs = 50;

    static constexpr int CommandTickMs = 10;
    static constexpr int ReconnectMs = 30000;
    static constexpr int SyncTimeMs = 5000;
    static constexpr int SyncTimeWebMs = 20000;
    static constexpr int ClockCheckEverySeconds = 3600;
    static constexpr int HardwareErrorLogSaves = 3;
    static constexpr int ChannelCount = SitePoller::ChannelCount;
    static constexpr quint8 NoAlarm = SitePoller::NoAlarm;
    // The access level of requests while nobody is logged in: the unit grants it nothing.
    static constexpr int NobodyLoggedIn = AccessLevels::NotLoggedIn;

    using Channel = SitePoller::Channel;

    // The site's record must exist in the program's list: the site shares it from now on.
    Site(Program &program, int siteIndex, QObject *parent = nullptr);
    ~Site() override;

    // The site's name for as long as the program runs; its index is only its current place.
    SiteId id() const { return m_id; }
    int SiteIndex() const { return m_siteIndex; }
    void setSiteIndex(int index) { m_siteIndex = index; }
    QString siteLabel() const;
    // How the site is reached, for the audit trail: "serial COM1", "modem 5551234 on COM2",
    // "TCP 10.0.0.5:10001", "web 10.0.0.5:80".
    QString linkDescription() const;
    // Keeps an operator action on this site in the program's audit trail, with the user's level
    // on the site.
    // `at`: when the action was made, if before now.
    void audit(const QString &action, const QString &parameters, const QString &result, const QDateTime &at = {});
    SiteData &data() const { return *m_data; }
    SiteRecord &record() const;
    EEPromImage &eeprom() const;
    SEEPromImage &seeprom() const;

    int connectionType() const { return m_connection.type(); }
    void setConnectionType(int type) { m_connection.setType(type); }
    // The access level used for this site's requests (NobodyLoggedIn while nobody is).
    int accessLevel() const { return m_accessLevel; }
    void setAccessLevel(int level) { m_accessLevel = level; }
    // Who is asked to log in when the site must connect while nobody is logged in.
    void setLoginPrompt(LoginPrompt *prompt) { m_loginPrompt = prompt; }
    LoginPrompt *loginPrompt() const { return m_loginPrompt; }

    // Ends the site's work for good before it is removed: timers stop, the queue empties, no
    // signal reaches a view any more, and an exchange waiting further up the stack gives up at
    // its next wake-up without touching the line again. The object itself stays valid until
    // its owner frees it, which must not happen while a wait is on the stack.
    void stop();
    bool stopped() const { return m_stopped; }

    IvqSerialComm &serialLink() { return m_exchange.serial(); }
    IvqTCPIPComm &tcpLink() { return m_exchange.tcp(); }

    // --- Command exchange -------------------------------------------------------------------
    QByteArray cmdKorvo(int level, quint8 command, const QByteArray &params = QByteArray())
    {
        return m_exchange.cmdKorvo(level, command, params);
    }
    QByteArray PW2BIN(int level) const { return m_exchange.PW2BIN(level); }
    quint8 validateResponse(const QByteArray &body, const QString &context)
    {
        return m_exchange.validateResponse(body, context);
    }
    QByteArray EEPROMRead(int level, quint8 length, const QByteArray &address)
    {
        return m_exchange.EEPROMRead(level, length, address);
    }
    bool EEPROMWrite(int level, quint8 length, const QByteArray &address, const QByteArray &data)
    {
        return m_exchange.EEPROMWrite(level, length, address, data);
    }
    QByteArray SEEPROMRead(int level, quint8 length, const QByteArray &address)
    {
        return m_exchange.SEEPROMRead(level, length, address);
    }
    bool SEEPROMWrite(int level, quint8 length, const QByteArray &address, const QByteArray &data)
    {
        return m_exchange.SEEPROMWrite(level, length, address, data);
    }
    quint8 IsResponding() { return m_exchange.IsResponding(); }
    bool vChipRecord(int level, int length, int page, const QByteArray &data)
    {
        return m_exchange.vChipRecord(level, length, page, data);
    }
    bool vChipPlay(int level, int page) { return m_exchange.vChipPlay(level, page); }
    bool IsBusy() const { return m_exchange.isBusy(); }
    bool ReadyForShutDown() const override { return !m_exchange.isBusy(); }
    void shutDownSite() override;
    bool commandsStopped() const { return m_commands.stopped(); }
    quint8 noResponseCount() const { return m_exchange.noResponseCount(); }
    // The result code of the last answer validateResponse looked at.
    quint8 lastResultCode() const { return m_exchange.lastResultCode(); }
    // A relay pressed or released on a site reached through the unit's web server, which takes
    // relay requests of its own instead of queued unit commands.
    // False when the request did not reach the web server.
    bool webRelayControl(int channel, bool raise, bool closing) { return m_exchange.webRelayControl(channel, raise, closing); }

    // A 2-byte address, low byte first.
    static QByteArray addressBytes(int address) { return SiteExchange::addressBytes(address); }
    static int addressValue(const QByteArray &address) { return SiteExchange::addressValue(address); }

    // --- Connection -------------------------------------------------------------------------
    void SetConnectionParams() { m_connection.SetConnectionParams(); }
    bool Connect() { return m_connection.Connect(); }
    void Disconnect() { m_connection.Disconnect(); }
    void ChangeStatus(int status) { m_connection.ChangeStatus(status); }
    bool IsConnected() const { return m_connection.IsConnected(); }
    ConnectionState connectionState() const { return m_connection.state(); }
    void SetOfflineMode(bool on) { m_connection.SetOfflineMode(on); }
    bool offlineMode() const { return m_connection.offline(); }
    void SetExpansionPacks() { m_connection.SetExpansionPacks(); }
    void DownloadUnitInfo() { m_connection.DownloadUnitInfo(); }
    void LoadUnitInformation(quint8 hardwareId, quint8 boardRevision)
    {
        m_connection.LoadUnitInformation(hardwareId, boardRevision);
    }
    void SetBaudRate(const QString &baud) { m_connection.SetBaudRate(baud); }
    // True when the site answers a ping or connects; with hold, every site's command timer is then
    // held until the caller clears the global hold flag at the end of its exclusive work.
    bool ConnectAndPrepareKorvo(bool hold) { return m_connection.ConnectAndPrepareKorvo(hold); }
    // A meter calibration (command 194): data = channel, mode, unit index, reference channel.
    void configureMeter(const QByteArray &data, const QString &valueText) { m_commands.configureMeter(data, valueText); }

    quint8 GetHWID() const { return m_connection.hardwareId(); }
    quint8 GetPCBRev() const { return m_connection.boardRevision(); }
    quint8 GetFWVerMajor() const;
    quint8 GetFWVerMinor() const;
    bool IsFWVerValid() const;
    quint8 CurExpanNum() const;
    int timeoutCount() const { return m_poller.timeoutCount(); }

    // What the site's panel shows about the connection, kept here so any view can show it.
    QString connectLabel() const { return m_connection.view().status; }
    QString connectTypeLabel() const { return m_connection.typeLabel(); }
    QString unitTimeLabel() const { return m_poller.unitTimeLabel(); }
    QString connectButtonCaption() const { return m_connection.view().buttonCaption; }
    bool connectButtonEnabled() const { return m_connection.view().buttonEnabled; }
    bool logNowEnabled() const { return m_connection.view().logNowEnabled; }
    QString tabPicture() const { return m_connection.tabPicture(); }
    // Whether the site's instruments are drawn (only the visible site's are).
    bool DrawEnableAll() const { return m_drawEnabled; }
    void setDrawEnableAll(bool on);

    // --- Command queue ----------------------------------------------------------------------
    // False when the record was refused (not connected, or not for the web server).
    bool addCommand(const QueuedCommand &record) { return m_commands.addCommand(record); }
    const CommandQueue &queue() const { return m_commands.queue(); }
    bool commandTimerActive() const { return m_commands.timerActive(); }
    // Runs one tick of the command timer (the timer calls it every 10 ms while records wait).
    void commandTick() { m_commands.commandTick(); }
    // While the panel adds or removes channel tabs no command runs and no poll is queued.
    void pauseTimers();
    // Polling goes on when connected; the command timer starts with the next queued command.
    void resumePolling();

    // --- Polling ----------------------------------------------------------------------------
    int pollInterval() const { return m_poller.interval(); }
    bool pollTimerActive() const { return m_poller.timerActive(); }
    bool reconnectTimerActive() const { return m_connection.reconnectTimerActive(); }
    bool syncTimerActive() const { return m_poller.syncTimerActive(); }
    quint8 pollGroup() const { return m_poller.pollGroup(); }
    void queueMetersTick() { m_poller.queueMetersTick(); }
    void readMeters(int level, quint8 group) { m_poller.readMeters(level, group); }
    const Channel &channel(int c) const { return m_poller.channel(c); }
    quint8 lastAlarmCounter() const { return m_poller.lastAlarmCounter(); }
    QString UnitDateTime() const { return m_poller.unitDateTime(); }
    QString temperatureLabel() const { return m_poller.temperatureLabel(); }
    // Whether the unit's audio input was found silent; empty while not read.
    std::optional<bool> silence() const { return m_poller.silence(); }
    // "Silence Detected", "Audio Present" or empty.
    QString silenceText() const { return m_poller.silenceText(); }
    double GetTemperatureValue() const { return m_poller.GetTemperatureValue(); }
    QString GetTemperatureUnit() const { return m_poller.GetTemperatureUnit(); }
    bool GetSilenceValue() const { return m_poller.GetSilenceValue(); }
    // The unit's web server: one document fetched and kept, and a poll made from meters.xml.
    bool downloadINETData(const QString &host, qint32 port, const QString &file)
    {
        return m_poller.downloadINETData(host, port, file);
    }
    QByteArray readMeters_INET(quint8 group, quint8 nextGroup) { return m_poller.readMeters_INET(group, nextGroup); }
    const WebMetersPage &lastWebPage() const { return m_poller.lastWebPage(); }
    bool labelMode() const { return m_poller.labelMode(); }
    bool lastPollHeldReadings() const { return m_poller.lastPollHeldReadings(); }
    // Queues a re-read of the configuration item that holds an address changed at the unit.
    void ProcessMemChange(bool serialEeprom, quint8 high, quint8 low) { m_commands.ProcessMemChange(serialEeprom, high, low); }
    void clockCheck() { m_poller.clockCheck(); }
    void syncTimeTick() { m_poller.syncTimeTick(); }
    void reconnectTick() { m_connection.reconnectTick(); }

    // --- Alarms -----------------------------------------------------------------------------
    // The unit's stacks as last read, and the operations on them (each queues its records).
    const AlarmStack &newAlarmStack() const { return m_alarms.newStack(); }
    const AlarmStack &savedAlarmStack() const { return m_alarms.savedStack(); }
    bool Alarm_ReadNewStack(SiteAlarms::Reader reader) { return m_alarms.readNewStack(reader); }
    bool Alarm_ReadSavedStack() { return m_alarms.readSavedStack(); }
    bool Alarm_MovNew2SaveStack(int index) { return m_alarms.moveNewToSaved(index); }
    bool Alarm_RemNewStack(int index) { return m_alarms.removeNew(index); }
    bool Alarm_RemSaveStack(int index) { return m_alarms.removeSaved(index); }
    bool Alarm_SaveNewStackALL() { return m_alarms.acknowledgeAll(); }
    bool Alarm_RemStackALL() { return m_alarms.removeAll(); }
    QString GetAlarmLogSymbol(int kind) const { return m_alarms.GetAlarmLogSymbol(kind); }
    // Whether a channel's dial or lamp shows this raised alarm; channels count from 1.
    bool Meter_GetAlarmCriticalHighState(int channel) const { return triggerIs(channel, false, AlarmKinds::MeterHighCritical); }
    bool Meter_GetAlarmCriticalLowState(int channel) const { return triggerIs(channel, false, AlarmKinds::MeterLowCritical); }
    bool Meter_GetAlarmWarningHighState(int channel) const { return triggerIs(channel, false, AlarmKinds::MeterHighWarning); }
    bool Meter_GetAlarmWarningLowState(int channel) const { return triggerIs(channel, false, AlarmKinds::MeterLowWarning); }
    bool LED_GetAlarmCriticalState(int channel) const { return triggerIs(channel, true, AlarmKinds::StatusCritical); }
    bool LED_GetAlarmWarningState(int channel) const { return triggerIs(channel, true, AlarmKinds::StatusWarning); }

    // The parts, for one another.
    SiteAlarms &alarms() { return m_alarms; }
    SiteExchange &exchange() { return m_exchange; }
    CommandExecutor &commands() { return m_commands; }
    SitePoller &poller() { return m_poller; }
    SiteConnection &connection() { return m_connection; }
    const SiteConnection &connection() const { return m_connection; }

    void log(const QString &text);

signals:
    // The site display must be rebuilt for a group (255 = all groups).
    void displayRebuildRequested(int group);
    // A poll changed the readings, lamps and relays of a group.
    void channelsUpdated(int group);
    // Connection state, status texts or unit clock changed.
    void statusChanged();
    // The toolbar's connect button should show "Connect" (false) or "Disconnect" (true).
    void connectButtonState(bool showDisconnect);
    // The unit asked for a software log entry now.
    void logNowRequested();
    // The new stack was read, for polling or for the alarm viewer.
    void newAlarmStackRead(SiteAlarms::Reader reader);
    void savedAlarmStackRead();
    // The unit has no new alarm left (its counter went to 0, or all were acknowledged or removed).
    void alarmsCleared();
    // Raised or active alarms of a group changed (255 = all groups).
    void alarmStateChanged(int group);
    // Three polls went unanswered and a ping too: the site disconnects (the e-mail side listens).
    void connectionLost();
    // Bytes of a configuration item read from the unit (memory kind 12 EEPROM, 14 serial EEPROM).
    void memoryItemDownloaded(int kind, int address, const QByteArray &bytes, const QString &tag);
    // A queued memory write (kind 11 EEPROM, 13 serial EEPROM) ended: whether the unit took it.
    // Whoever queued it learns here whether what it wrote is now in the unit.
    void memoryWritten(int kind, int address, bool written, const QString &tag);
    // A relay record's request was answered with this result code.
    void relayAnswered(int channel, quint8 code, const QString &tag);
    // An X10 record (its tag the control's index, 0 to 15) was sent and answered with this code.
    void x10Answered(int unit, quint8 code);
    // The unit's relay restrictions for the Controller level, for the relay controls to apply.
    void hardwareRelayRestrictions(const QByteArray &restrictions, quint8 flag);
    // The web server's relay restrictions for the Controller level ("lrest", "rrest").
    void webRelayRestrictions(int group, const QString &lower, const QString &raise);
    // Window-side requests that logic cannot fulfil itself; nothing waits for them.
    void configurePortRequested();
    void accessCodesRequested();

private:
    Program &m_program;
    const SiteId m_id;
    int m_siteIndex;
    // Shared with the program's list, so a site removed from it keeps its record until freed.
    std::shared_ptr<SiteData> m_data;
    int m_accessLevel = NobodyLoggedIn;
    LoginPrompt *m_loginPrompt = nullptr;
    bool m_drawEnabled = true;
    bool m_stopped = false;

    bool triggerIs(int channel, bool lamp, int kind) const;

    SiteExchange m_exchange;
    CommandExecutor m_commands;
    SitePoller m_poller;
    SiteConnection m_connection;
    SiteAlarms m_alarms;
};
