#pragma once

#include "FixedArrays.h"
#include "SiteLogs.h"
#include "SiteSMTPInfo.h"

#include <QList>
#include <QString>
#include <array>

// The per-site settings that live in the program, not in the unit. A default-constructed record
// holds the settings of a new site except those built from the site label (SiteDefaults).
struct SiteRecord
{
    static constexpr int PhoneNameCount = 20;
    static constexpr int X10UnitCount = 16;
    static constexpr int VirtualMeterCount = 10;

    bool AutoConnect = false;    // connect when the workspace has been loaded
    bool ForceReconnect = false; // while disconnected, try again every 30 seconds
    quint8 ConnType = 0; // 0 serial line, 1 modem, 2 TCP/IP, 3 the unit's web server

    struct Serial
    {
        quint8 PortNum = 0;
        QString BaudRate = QStringLiteral("38400");
        qint16 UpInt = 500; // poll interval, ms
    } Ser;

    struct Modem
    {
        QString PhoneNum;
        QString BaudRate = QStringLiteral("57600"); // between the PC and the modem
        QString Settings = QStringLiteral("Q0V1X4W1E1");
        quint8 PortNum = 0;
        qint16 UpInt = 1500;
    } Mdm;

    struct Network
    {
        QString HostAddress;
        qint32 PortNum = 0;
        qint16 UpInt = 0;
    };
    Network TI{QStringLiteral("127.0.0.1"), 23, 500};   // raw TCP/IP
    Network INET{QStringLiteral("127.0.0.1"), 80, 2000}; // the unit's web server

    QString SiteFile;
    QString LastSNDDefinitionsFile;
    bool DoSyncClock = false;
    quint8 RelayProtect = 0; // key to hold for relays: 0 none, 1 Shift, 2 Control, 3 Control+Shift, 4 Alt
    bool DisconEnab = false; // e-mail DisconEmail when the site disconnects
    QString DisconEmail;
    bool RetainDataOnDiscon = false;
    bool onBoardSilOn = false;
    bool onBoardTemperatureOn = true;

    struct AlarmDisplaySettings
    {
        PerChannel<quint8> InMeters = filledArray<ChannelCount>(quint8(1)); // 0 disabled, 1 active, 2 all alarms
        PerChannel<bool> FlashC = filledArray<ChannelCount>(true);
        PerChannel<bool> FlashNC = filledArray<ChannelCount>(true);
    } AlarmDisplay;

    struct AlarmAudioSettings
    {
        PerChannel<bool> MtrCritAudioEnab = filledArray<ChannelCount>(true);
        PerChannel<bool> MtrWarnAudioEnab = filledArray<ChannelCount>(true);
        PerChannel<QString> MtrCritAudioFile = filledArray<ChannelCount>(QStringLiteral("ding.wav"));
        PerChannel<QString> MtrWarnAudioFile = filledArray<ChannelCount>(QStringLiteral("ding.wav"));
        PerChannel<bool> StatCritAudioEnab = filledArray<ChannelCount>(true);
        PerChannel<bool> StatWarnAudioEnab = filledArray<ChannelCount>(true);
        PerChannel<QString> StatCritAudioFile = filledArray<ChannelCount>(QStringLiteral("ding.wav"));
        PerChannel<QString> StatWarnAudioFile = filledArray<ChannelCount>(QStringLiteral("ding.wav"));
    } AlarmAudio;

    PerChannel<QString> MeterFormat = filledArray<ChannelCount>(QStringLiteral("#.000"));
    std::array<QString, PhoneNameCount> PhoneNames; // names of the master phone list's numbers

    SiteSMTPInfo SMTPInfo;

    // Empty captions get their defaults when the X10 window opens.
    struct X10Captions
    {
        std::array<QString, X10UnitCount> ONCaption;
        std::array<QString, X10UnitCount> OFFCaption;
        std::array<QString, X10UnitCount> CtrlCaption;
    } X10Ctrl;

    struct VirtualMeters
    {
        std::array<QString, VirtualMeterCount> Label;
        std::array<QString, VirtualMeterCount> UnitLabel;
        std::array<QString, VirtualMeterCount> Function; // the formula
        std::array<float, VirtualMeterCount> MinScale{};
        std::array<float, VirtualMeterCount> MaxScale{};
        std::array<bool, VirtualMeterCount> Enabled{};
    } VM;

    SiteLogs Logs;
    bool SWAppendMarkers = false; // append alarm markers to the software log

    // Relays a Controller-level user may operate at this site: two characters per channel,
    // raise then lower, "1" allowed, "0" barred. An empty list means the site has none yet.
    struct UserRestriction
    {
        static constexpr int Length = 2 * ChannelCount;
        QString UserName;
        QString Restrictions = QString(Length, QLatin1Char('1'));
    };
    QList<UserRestriction> UserRestrictions;
};
