#pragma once

#include "CommandQueue.h"
#include "ShutdownParticipant.h"
#include "WebMetersPage.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>

class IvqINETComm;
class IvqSerialComm;
class IvqTCPIPComm;
class Program;
struct EEPromImage;
struct SiteRecord;
struct PollAnswer;

// One site's conversation with its unit: it connects, identifies the unit, sends every request
// through its queue one at a time (framed with the access code of the requesting user's level),
// polls the unit group by group and holds the live state every view of the site reads.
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
    static constexpr int SEEPROMWriteAttempts = 4;
    static constexpr int SEEPROMWritePauseMs = 50;

    static constexpr int CommandTickMs = 10;
    static constexpr int ReconnectMs = 30000;
    static constexpr int SyncTimeMs = 5000;
    static constexpr int SyncTimeWebMs = 20000;
    static constexpr int ClockCheckEverySeconds = 3600;
    static constexpr int HardwareErrorLogSaves = 3;
    static constexpr int ChannelCount = 32;
    static constexpr quint8 NoAlarm = 255;

    // The live state of one channel, as the last poll left it.
    struct Channel
    {
        double value = 0;
        QByteArray valueText;
        bool ledOn = false;
        bool raiseOn = false;
        bool lowerOn = false;
        quint8 meterAlarmTrigger = NoAlarm;
        quint8 ledAlarmTrigger = NoAlarm;
    };

    Site(Program &program, int siteIndex, QObject *parent = nullptr);
    ~Site() override;

    int SiteIndex() const { return m_siteIndex; }
    void setSiteIndex(int index) { m_siteIndex = index; }
    QString siteLabel() const;
    SiteRecord &record() const;
    EEPromImage &eeprom() const;

    int connectionType() const { return m_connType; }
    void setConnectionType(int type) { m_connType = type; }
    // The access level used for this site's requests (255 while nobody is logged in).
    int userAl = 255;

    IvqSerialComm &serialLink() { return *m_serial; }
    IvqTCPIPComm &tcpLink() { return *m_tcp; }
    IvqINETComm &webLink() { return *m_inet; }

    // --- Command exchange -------------------------------------------------------------------
    QByteArray cmdKorvo(int userAl, quint8 command, const QByteArray &params = QByteArray());
    QByteArray PW2BIN(int level) const;
    quint8 validateResponse(const QByteArray &body, const QString &context);
    QByteArray EEPROMRead(int userAl, quint8 length, const QByteArray &address);
    bool EEPROMWrite(int userAl, quint8 length, const QByteArray &address, const QByteArray &data);
    QByteArray SEEPROMRead(int userAl, quint8 length, const QByteArray &address);
    QString SEEPROMWrite(int userAl, quint8 length, const QByteArray &address, const QByteArray &data);
    quint8 IsResponding();
    bool IsBusy() const { return m_busy; }
    bool ReadyForShutDown() const override { return !m_busy; }
    void shutDownSite() override;
    bool commandsStopped() const { return m_stopCommands; }
    quint8 noResponseCount() const { return m_noResponseCount; }
    // The result code of the last answer validateResponse looked at.
    quint8 lastResultCode() const { return m_lastResultCode; }

    // A 2-byte address, low byte first.
    static QByteArray addressBytes(int address);
    static int addressValue(const QByteArray &address);

    // --- Connection -------------------------------------------------------------------------
    void SetConnectionParams();
    bool Connect();
    void Disconnect();
    void ChangeStatus(int status);
    bool IsConnected() const;
    void SetOfflineMode(bool on);
    bool offlineMode() const { return m_offline; }
    void SetExpansionPacks();
    void DownloadUnitInfo();
    void LoadUnitInformation(quint8 hardwareId, quint8 boardRevision);
    void SetBaudRate(const QString &baud);
    // True when the site answers a ping or connects; with hold, every site's command timer is then
    // held until the caller clears the global hold flag at the end of its exclusive work.
    bool ConnectAndPrepareKorvo(bool hold);
    // A meter calibration (command 194): data = channel, mode, unit index, reference channel.
    void configureMeter(const QByteArray &data, const QString &valueText);

    QString ConnectionStatus() const { return m_connectionStatus; }
    quint8 GetHWID() const { return m_hwid; }
    quint8 GetPCBRev() const { return m_pcbRev; }
    quint8 GetFWVerMajor() const;
    quint8 GetFWVerMinor() const;
    bool IsFWVerValid() const;
    quint8 CurExpanNum() const;
    int timeoutCount() const { return m_timeoutCount; }

    // What the site's panel shows about the connection, kept here so any view can show it.
    QString connectLabel() const { return m_lblConnect; }
    QString connectTypeLabel() const { return m_lblConnectType; }
    QString unitTimeLabel() const { return m_lblKorvoTime; }
    QString connectButtonCaption() const { return m_cmdConnectCaption; }
    bool connectButtonEnabled() const { return m_cmdConnectEnabled; }
    bool logNowEnabled() const { return m_logNowEnabled; }
    QString tabPicture() const { return m_tabPicture; }
    // Whether the site's instruments are drawn (only the visible site's are).
    bool DrawEnableAll() const { return m_drawEnabled; }
    void setDrawEnableAll(bool on);

    // --- Command queue ----------------------------------------------------------------------
    void addCommand(const QueuedCommand &record);
    const CommandQueue &queue() const { return m_queue; }
    bool commandTimerActive() const { return m_tmrCommands.isActive(); }
    // Runs one tick of the command timer (the timer calls it every 10 ms while records wait).
    void commandTick();
    // While the panel adds or removes channel tabs no command runs and no poll is queued.
    void pauseTimers();
    // Polling goes on when connected; the command timer starts with the next queued command.
    void resumePolling();

    // --- Polling ----------------------------------------------------------------------------
    int pollInterval() const { return m_tmrQueMtrs.interval(); }
    bool pollTimerActive() const { return m_tmrQueMtrs.isActive(); }
    bool reconnectTimerActive() const { return m_tmrSiteReconnect.isActive(); }
    bool syncTimerActive() const { return m_tmrSyncTime.isActive(); }
    quint8 pollGroup() const { return m_pollGroup; }
    void queueMetersTick();
    void readMeters(int level, quint8 group);
    const Channel &channel(int c) const { return m_channels.at(size_t(c)); }
    quint8 lastAlarmCounter() const { return m_lastAlarmCounter; }
    QString UnitDateTime() const { return m_unitDateTime; }
    QString temperatureLabel() const { return m_temperatureLabel; }
    // "green" (audio present), "red" (silence) or empty when not read.
    QString silenceIndicator() const { return m_silenceColor; }
    QString silenceText() const { return m_silenceText; }
    double GetTemperatureValue() const;
    QString GetTemperatureUnit() const;
    bool GetSilenceValue() const;
    // The unit's web server: one document fetched and kept, and a poll made from meters.xml.
    bool downloadINETData(const QString &host, qint32 port, const QString &file);
    QByteArray readMeters_INET(quint8 group, quint8 nextGroup);
    const WebMetersPage &lastWebPage() const { return m_page; }
    bool labelMode() const { return m_labelMode; }
    // Queues a re-read of the configuration item that holds an address changed at the unit.
    void ProcessMemChange(bool serialEeprom, quint8 high, quint8 low);
    void clockCheck();
    void syncTimeTick();
    void reconnectTick();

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
    // The alarm counter changed; nonzero asks for the new-alarm stack.
    void alarmCounterChanged(quint8 counter);
    // Three polls went unanswered and a ping too: the site disconnects (the e-mail side listens).
    void connectionLost();
    // Bytes of a configuration item read from the unit (memory kind 12 EEPROM, 14 serial EEPROM).
    void memoryItemDownloaded(int kind, int address, const QByteArray &bytes, const QString &tag);
    // A relay record's request was answered with this result code.
    void relayAnswered(int channel, quint8 code);
    // The unit's relay restrictions for the Controller level, for the relay controls to apply.
    void hardwareRelayRestrictions(const QByteArray &restrictions, quint8 flag);
    // The web server's relay restrictions for the Controller level ("lrest", "rrest").
    void webRelayRestrictions(int group, const QString &lower, const QString &raise);
    // Window-side requests that logic cannot fulfil itself.
    void loginRequested();
    void configurePortRequested();
    void accessCodesRequested();

private:
    QByteArray exchangeOverSerial(const QByteArray &password, quint8 command, const QByteArray &params);
    QByteArray memoryRequest(quint8 length, const QByteArray &address, const QByteArray &data = QByteArray()) const;
    void traceSent(quint8 command, const QByteArray &params);

    bool connectSerialOrModem();
    bool connectWebServer();
    void applyWebLabels(int group, const QList<WebMetersPage::Channel> &channels);
    void dialModem();
    void setStatusTexts(const QString &connect);
    void handleRecord(const QueuedCommand &record);
    void storeDownloadedItem(const QueuedCommand &record, const QByteArray &bytes);
    void handleRelayRecord(const QueuedCommand &record);
    void handleSpecialChannel(const QueuedCommand &record);
    void handleHardwareErrorLog(const QueuedCommand &record);
    void handleLogDownload(quint8 command, const QString &context, const QString &file, const QString &downloaded,
                           const QString &empty);
    void applyPoll(quint8 group, const PollAnswer &answer);
    void pollFailed();
    void connectionDropped();
    void showTemperature(const QByteArray &text);
    void log(const QString &text);

    Program &m_program;
    int m_siteIndex;
    std::unique_ptr<IvqSerialComm> m_serial;
    std::unique_ptr<IvqTCPIPComm> m_tcp;
    std::unique_ptr<IvqINETComm> m_inet;
    WebMetersPage m_page;
    bool m_labelMode = false;
    quint8 m_labelRetries = 0;
    int m_webGroup = -1;
    int m_connType = ConnSerial;
    bool m_busy = false;
    bool m_stopCommands = false;
    quint8 m_noResponseCount = 0;
    quint8 m_lastResultCode = 0;

    CommandQueue m_queue;
    QTimer m_tmrCommands;
    QTimer m_tmrQueMtrs;
    QTimer m_tmrSiteReconnect;
    QTimer m_tmrSyncTime;

    QString m_connectionStatus = QStringLiteral("Disconnect");
    QString m_lblConnect = QStringLiteral("Connection status: Not Connected");
    QString m_lblConnectType;
    QString m_lblKorvoTime = QStringLiteral("Unit's Date/Time: Not Connected");
    QString m_cmdConnectCaption = QStringLiteral("Connect");
    bool m_cmdConnectEnabled = true;
    bool m_logNowEnabled = false;
    QString m_tabPicture = QStringLiteral("black");
    bool m_drawEnabled = true;
    bool m_offline = false;
    quint8 m_offlineSavedExpansions = 0;
    qint64 m_secondsSinceDialling = -1;

    quint8 m_hwid = 0;
    quint8 m_pcbRev = 0;
    quint8 m_pollGroup = 0;
    quint8 m_specialPollCount = 0;
    int m_timeoutCount = 0;
    quint8 m_lastAlarmCounter = 0;
    QByteArray m_unitClockText;
    QString m_unitDateTime;
    QDateTime m_lastClockCheck;
    int m_errorLogSaves = 0;
    QString m_temperatureLabel;
    QString m_silenceColor;
    QString m_silenceText;
    std::array<Channel, ChannelCount> m_channels{};
};
